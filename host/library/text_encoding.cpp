#include "host/library/text_encoding.h"

#include "host/library/host_call.h"
#include "platform/system/code_page.h"

namespace fmx_host::internal {

std::string CodePageOf(int32_t encoding) {
  switch (encoding) {
    case FMX_ENCODING_NATIVE:
      return code_page::Current();
    case FMX_ENCODING_UTF8:
      return "UTF-8";
    case FMX_ENCODING_LATIN1:
      return "ISO-8859-1";
    default:
      Fail();
  }
}

}  // namespace fmx_host::internal
