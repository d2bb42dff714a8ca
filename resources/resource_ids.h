// Identifiers of the module's resources: string-table entries and the dialog template.
#pragma once

#include <cstdint>

namespace resource_id {

constexpr unsigned kOptionsString = 1;
constexpr unsigned kPluginName = 128;
constexpr unsigned kPluginDescription = 129;
// The host asks for the options string by this id.
constexpr unsigned kOptionsRequest = 131;

constexpr unsigned kPreferencesPrompt = 500;
constexpr unsigned kDefaultPattern = 501;

// Number words: units 1000 + k, teens 1010 + k, tens 1000 + 10k, hundreds 1000 + 100k.
constexpr unsigned kNumberWordBase = 1000;
constexpr unsigned kThousand = 9004;
constexpr unsigned kMillion = 9007;
constexpr unsigned kBillion = 9010;
constexpr unsigned kNoCents = 9900;
constexpr unsigned kCent = 9901;
constexpr unsigned kCents = 9902;
constexpr unsigned kAnd = 9903;
constexpr unsigned kDollar = 9904;
constexpr unsigned kDollars = 9905;
constexpr unsigned kHyphen = 9906;

// The preferences dialog and its controls.
constexpr unsigned kPreferencesDialog = 24500;
constexpr int kPromptControl = 502;
constexpr int kPatternField = 503;

}  // namespace resource_id
