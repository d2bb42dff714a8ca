// Values nobody should see again: what is typed into a password field. The host that loaded the
// plug-in keeps them out of what it shows (the trace of `larkspur run --trace`); with no such
// host, noting one does nothing.
#pragma once

#include <string_view>

namespace secret_values {

void Note(std::u16string_view value);

}  // namespace secret_values
