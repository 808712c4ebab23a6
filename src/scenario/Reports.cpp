// Per-file reports of tq4-scenario.
#include "scenario/Reports.h"

#include <ostream>

void ReportRejected(std::ostream& err, const std::string& path, const std::vector<ScenarioError>& errors) {
  for (const ScenarioError& error : errors) {
    err << path << ":" << (error.Line > 0 ? std::to_string(error.Line) + ":" : "") << " " << error.Message << "\n";
  }
  err << path << ": rejected, nothing was played\n";
}

void ReportPlayed(std::ostream& out, std::ostream& err, const std::string& path, const ScenarioOutcome& outcome) {
  if (outcome.Status != ScenarioStatus::Passed) {
    out.flush();
    err << outcome.Message << "\n";
    err << path << ": " << (outcome.Status == ScenarioStatus::Failed ? "FAILED" : "ERROR") << " after "
        << outcome.Expectations << " expectations held\n";
    return;
  }
  out << path << ": passed, " << outcome.Expectations << " expectations held in " << outcome.Pumps << " passes\n";
}
