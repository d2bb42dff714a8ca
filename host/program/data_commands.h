// `larkspur data …`: tables, fields and records of the data file, without a plug-in.
#pragma once

#include <string>
#include <vector>

namespace larkspur_host {

// `data create TABLE FIELD…`, `data import TABLE FILE.csv`, `data export TABLE [FILE.csv]`,
// `data show [TABLE]`, over the data file at `path` (made when it does not exist). Returns the
// exit code: 0, 1 when the data file refused, 2 for a usage error.
int RunDataCommand(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace larkspur_host
