// The command line of tq4-scenario.
#include "scenario/Runner.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "scenario/Reports.h"
#include "scenario/Scenario.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: tq4-scenario [--check] <file.scn>\n"
         "  plays the scenario through a headless instrument; --check only reads and checks it.\n"
         "  exit status 0: every expectation held; 1: an expectation failed; 2: the scenario is unsound\n";
}

}  // namespace

int RunScenarioTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  bool checkOnly = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      checkOnly = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(out);
      return 0;
    } else if (path.empty() && argv[i][0] != '-') {
      path = argv[i];
    } else {
      Usage(err);
      return 2;
    }
  }
  if (path.empty()) {
    Usage(err);
    return 2;
  }

  Scenario scenario;
  std::vector<ScenarioError> errors;
  if (!LoadScenarioFile(path, scenario, errors)) {
    ReportRejected(err, path, errors);
    return 2;
  }
  if (checkOnly) {
    out << path << ": " << scenario.Steps.size() << " steps, sound\n";
    return 0;
  }
  const ScenarioOutcome outcome = RunScenario(scenario, out);
  ReportPlayed(out, err, path, outcome);
  return static_cast<int>(outcome.Status);
}
