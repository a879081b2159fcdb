#pragma once

#include "run_samples.h"

#include <string>
#include <vector>

// The machine the numbers come from.
struct MachineInfo {
    std::string cpu;
    unsigned cores = 0;
    std::string renderer;
    std::string date;
    std::string load;  // the load average when the run began: other work on the machine
    std::string loadEnd;  // and when it ended
};

// The one-minute load average now.
std::string loadAverage();

MachineInfo describeMachine(const std::string& glRenderer);

// The table of the rows with their ratios, in Markdown, with the machine and the checks
// made on the way (notes) below it.
std::string resultsTable(const RunSamples& samples, const MachineInfo& machine,
                         const std::vector<std::string>& notes);
