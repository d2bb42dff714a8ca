// What a find criterion matches in a field, as the host's find requests read them:
//   abc        a word of the field begins with abc (ignoring case)
//   =abc       a word of the field is abc; "=" alone: the field is empty
//   ==abc      the whole field is abc
//   <5 <=5 >5 >=5 (≤ ≥)   before or after: as numbers when both are numbers, as dates when
//              both are dates as the language shows them (12/31/2026)
//   1...10     from 1 to 10 (also "1…10")
//   * and @    in a word: any run of characters, one character; "*" alone: not empty
//   5          when field and criterion are numbers, the same number
#pragma once

#include <string>
#include <string_view>

#include "host/data/cell.h"

namespace larkspur_data {

bool MatchesCriterion(const Cell& value, std::string_view criterion);

// The order of two fields for sorting: numbers as numbers (before texts), dates (12/31/2026) as
// dates, texts ignoring case.
int CompareCells(const Cell& a, const Cell& b);

}  // namespace larkspur_data
