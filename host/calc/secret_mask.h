// What a trace or the REPL's history must not show: the secret texts the plug-in reported (what
// was typed into a password field), the values of calculations marked /* secret */, and the
// password of an address's user:password@.
#pragma once

#include <string>
#include <string_view>

namespace larkspur_calc {

class Engine;

// `text` with each secret the engine and the host library know, and each address's password,
// replaced by <secret>.
std::u16string MaskSecrets(std::u16string text, const Engine& engine);

// True when `text` holds something MaskSecrets would hide, or a /* secret */ mark (whose value
// is a secret even before it is computed).
bool HoldsSecret(std::u16string_view text, const Engine& engine);

}  // namespace larkspur_calc
