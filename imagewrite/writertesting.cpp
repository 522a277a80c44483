// The faults and hooks the tests set, kept until the writer reaches them.
#include "writertesting.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace dimvaro::imagewrite_testing {

namespace {

// Each failure set and not yet reached, with its errno, in the order set; the same step set twice
// fails on two successive reaches.
std::vector<std::pair<Step, int>> faults;
std::function<void()> copyHook;
std::function<void(int)> checkHook;
std::function<void()> renameHook;
std::function<void()> lastCheckHook;

template <typename Hook, typename... Arguments>
void run(const Hook &hook, Arguments... arguments)
{
    // An empty std::function throws when called, so a hook cleared with an empty function is
    // skipped here.
    if (hook)
        hook(arguments...);
}

} // namespace

void failAt(Step step, int error)
{
    // Step::None never becomes a fault; it only empties the list.
    if (step == Step::None)
        faults.clear();
    else
        faults.emplace_back(step, error);
}

bool pending(Step step)
{
    return std::any_of(faults.begin(), faults.end(), [step](const auto &f) { return f.first == step; });
}

void beforeCopy(std::function<void()> hook)
{
    copyHook = std::move(hook);
}

void beforeCheck(std::function<void(int descriptor)> hook)
{
    checkHook = std::move(hook);
}

void beforeRename(std::function<void()> hook)
{
    renameHook = std::move(hook);
}

void afterLastCheck(std::function<void()> hook)
{
    lastCheckHook = std::move(hook);
}

bool reached(Step step)
{
    // Only the earliest entry for the step is used and removed, so it fails once and any later
    // entry waits for the next reach.
    const auto fault = std::find_if(faults.begin(), faults.end(), [step](const auto &f) { return f.first == step; });
    if (fault == faults.end())
        return false;
    // Set before returning true, so the writer reads errno as if the system call had failed.
    errno = fault->second;
    faults.erase(fault);
    return true;
}

void runBeforeCopy()
{
    run(copyHook);
}

void runBeforeCheck(int descriptor)
{
    run(checkHook, descriptor);
}

void runBeforeRename()
{
    run(renameHook);
}

void runAfterLastCheck()
{
    run(lastCheckHook);
}

} // namespace dimvaro::imagewrite_testing
