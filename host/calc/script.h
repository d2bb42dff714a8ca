// Script files: named scripts, each a sequence of steps in their text form, one step a line
// (a step goes on over further lines while its brackets are open).
//
//   Script "Name"
//     Set Variable [ $i ; Value: $i + 1 ]
//   End Script
//
// A file without any `Script "…"` line is one script, named after the file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/calc/engine.h"

namespace larkspur_calc {

struct ScriptStep {
  enum class Kind {
    kSetVariable,  // variable = value
    kIf,           // value is the test; jump: the next Else If, Else or End If
    kElseIf,       // value is the test; jump: the next branch; end: the End If
    kElse,         // end: the End If
    kEndIf,
    kLoop,
    kExitLoopIf,     // value is the test; jump: the step after End Loop
    kEndLoop,        // jump: the first step of the loop
    kPerformScript,  // value is the script's name; file (may be absent); parameter
    kExitScript,     // value is the result (may be absent)
    kShowDialog,     // title and value (the message)
    kPause,          // value is the duration in seconds (may be absent)
    kCalculation,    // value is evaluated for its effect
    // The record steps (fields: Table::Field names).
    kSetField,  // fields[0] = value
    kNewRecord,
    kDeleteRecord,
    kGoToRecord,  // move (value: the number for By Calculation); jump: after the End Loop
    kCommitRecords,
    kShowAllRecords,
    kPerformFind,      // fields[i] must match values[i]
    kSortRecords,      // fields[i], descending[i]
    kGoToLayout,       // table
    kImportRecords,    // value is the file; table
    kExportRecords,    // value is the file; table
    kInsertFromUrl,    // variable or fields[0] = the text at the URL in value
    kCreateDataFile,   // value is the path
    kOpenDataFile,     // value is the path; variable gets its file id
    kWriteToDataFile,  // parameter is the file id, value the data; line_feed
    kCloseDataFile,    // parameter is the file id
  };

  Kind kind = Kind::kCalculation;
  size_t offset = 0;        // where the step starts in the file
  size_t text_end = 0;      // where its text ends (a comment after it included)
  std::u16string variable;  // Set Variable: the key ($name or $$name, lower case)
  NodePtr value;
  NodePtr title;
  NodePtr parameter;
  NodePtr file;                                  // Perform Script [ … ; from file: … ]
  std::optional<std::u16string> literal_target;  // Perform Script with a text literal name
  size_t jump = 0;
  size_t end = 0;
  // Record steps.
  std::vector<std::u16string> fields;  // "Table::Field" as written
  std::vector<NodePtr> values;         // Perform Find: the criteria
  std::vector<bool> descending;        // Sort Records
  std::u16string table;                // Go to Layout, Import and Export Records
  int move = 0;                        // Go to Record: a larkspur_data::RecordMove
  bool exit_after_last = false;        // Go to Record
  bool line_feed = false;              // Write to Data File
};

struct Script {
  std::u16string name;
  size_t offset = 0;  // the header (or 0)
  std::vector<ScriptStep> steps;
};

struct ScriptFile {
  std::string path;
  std::string source;
  std::vector<Script> scripts;

  // By exact name, else ignoring case; null when the file has no such script.
  const Script* Find(std::u16string_view name) const;
};

// Reads the steps of `source`; calculations are parsed with `engine` (which knows the plug-in
// functions). Throws CalcError pointing into `source`: an unknown step, a bracket left open, an
// If without its End If, a syntax error in a calculation, a Perform Script of a script the file
// lacks...
ScriptFile ParseScriptFile(std::string path, std::string source, const Engine& engine);

// Reads the file as ParseScriptFile does, but goes on after an error to find the others: every
// error found, in the order of the file (empty when the file is sound).
std::vector<CalcError> CheckScriptFile(std::string path, std::string source, const Engine& engine);

}  // namespace larkspur_calc
