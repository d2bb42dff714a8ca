#include "platform/embedded/dom/gumbo_guard.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace embedded::dom {
namespace {

thread_local std::jmp_buf* t_escape = nullptr;

extern "C" [[noreturn]] void LeaveGumboOnAssertion(const char* /*assertion*/, const char* /*file*/,
                                                   unsigned int /*line*/,
                                                   const char* /*function*/) {
  if (t_escape != nullptr) std::longjmp(*t_escape, 1);
  std::abort();  // an assertion outside a guarded parse: as the C library would
}

bool g_installed = false;

// Dynamic-section addresses are relocated in place by the loader on most systems, not on all.
uintptr_t Address(ElfW(Addr) base, ElfW(Addr) value) { return value < base ? base + value : value; }

// Points the library's relocation slots for __assert_fail at the handler above.
int PatchGumbo(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "libgumbo") == nullptr) return 0;
  const ElfW(Dyn)* dynamic = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    }
  }
  if (dynamic == nullptr) return 1;
  uintptr_t symbols = 0, strings = 0, plt = 0, rela = 0;
  size_t plt_size = 0, rela_size = 0;
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_SYMTAB:
        symbols = Address(info->dlpi_addr, entry->d_un.d_ptr);
        break;
      case DT_STRTAB:
        strings = Address(info->dlpi_addr, entry->d_un.d_ptr);
        break;
      case DT_JMPREL:
        plt = Address(info->dlpi_addr, entry->d_un.d_ptr);
        break;
      case DT_PLTRELSZ:
        plt_size = entry->d_un.d_val;
        break;
      case DT_RELA:
        rela = Address(info->dlpi_addr, entry->d_un.d_ptr);
        break;
      case DT_RELASZ:
        rela_size = entry->d_un.d_val;
        break;
      default:
        break;
    }
  }
  if (symbols == 0 || strings == 0) return 1;
  // Slots in the part the loader makes read-only after relocation go back to read-only; others
  // stay writable, as the loader's lazy binding needs them.
  uintptr_t relro_start = 0, relro_end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type == PT_GNU_RELRO) {
      relro_start = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
      relro_end = relro_start + info->dlpi_phdr[i].p_memsz;
    }
  }
  long page = sysconf(_SC_PAGESIZE);
  auto patch = [&](uintptr_t table, size_t size) {
    const auto* relocations = reinterpret_cast<const ElfW(Rela)*>(table);
    for (size_t i = 0; table != 0 && i < size / sizeof(ElfW(Rela)); ++i) {
      const auto* symbol =
          reinterpret_cast<const ElfW(Sym)*>(symbols) + ELF64_R_SYM(relocations[i].r_info);
      const char* name = reinterpret_cast<const char*>(strings) + symbol->st_name;
      if (std::strcmp(name, "__assert_fail") != 0) continue;
      auto* slot = reinterpret_cast<void**>(info->dlpi_addr + relocations[i].r_offset);
      auto* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(slot) & ~(page - 1));
      // The slot sits in memory the loader made read-only after relocating it.
      if (mprotect(start, static_cast<size_t>(page), PROT_READ | PROT_WRITE) != 0) continue;
      *slot = reinterpret_cast<void*>(&LeaveGumboOnAssertion);
      auto at = reinterpret_cast<uintptr_t>(slot);
      if (at >= relro_start && at < relro_end) {
        mprotect(start, static_cast<size_t>(page), PROT_READ);
      }
      g_installed = true;
    }
  };
  patch(plt, plt_size);
  patch(rela, rela_size);
  return 1;
}

}  // namespace

bool GumboGuardInstalled() {
  static std::once_flag once;
  std::call_once(once, [] { dl_iterate_phdr(&PatchGumbo, nullptr); });
  return g_installed;
}

GumboOutput* GuardedGumboParse(const GumboOptions& options, const char* data, size_t size) {
  GumboGuardInstalled();
  std::jmp_buf escape;
  std::jmp_buf* outer = t_escape;
  t_escape = &escape;
  GumboOutput* volatile output = nullptr;
  if (setjmp(escape) == 0) output = gumbo_parse_with_options(&options, data, size);
  t_escape = outer;
  return output;
}

}  // namespace embedded::dom
