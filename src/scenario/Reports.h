// What tq4-scenario reports about each file.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "scenario/Scenario.h"

// Every problem of a rejected file with its line, then that nothing was played.
void ReportRejected(std::ostream& err, const std::string& path, const std::vector<ScenarioError>& errors);
// The outcome of a played file: its line on out, the failure's details on err.
void ReportPlayed(std::ostream& out, std::ostream& err, const std::string& path, const ScenarioOutcome& outcome);
