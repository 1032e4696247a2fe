#pragma once
// The running test program started again as a child process that runs just one of
// its tests, with one more environment variable: how the end-to-end tests get game
// clients with a process (and so a world and singletons) of their own each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::test {

// Starts this program with --gtest_filter=`test` and `variable`=`value` added to
// our environment; its standard output and error go to `log`. The child's pid, or
// -1 (a failure is reported) when it could not be started.
inline pid_t SpawnSelf(const std::string& test, const std::string& variable,
                       const std::string& value, const std::filesystem::path& log) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
        envs.emplace_back(*e);
    envs.push_back(variable + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = log.string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace velmora::test
