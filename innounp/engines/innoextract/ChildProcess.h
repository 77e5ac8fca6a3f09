// A program run as a child process with an argument vector, never through a
// shell: what it reads comes through a pipe (a password never appears on a
// command line), what it prints is collected line by line, and it is killed
// when the tool is asked to stop.
#pragma once

#include <atomic>
#include <string>
#include <sys/types.h>
#include <vector>

// The program of that name: a path as given, else the first executable file
// of that name on the PATH; empty when there is none.
std::string FindProgram(const std::string &name);

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess(); // kills and reaps a child still running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts `program` with `args` (without the program name), feeding it
    // `input` on its standard input; false when it cannot be started.
    bool start(const std::string &program, const std::vector<std::string> &args, const std::string &input);
    bool started() const { return m_pid > 0 || m_exitCode != -2; }

    struct Result {
        bool started = false;
        int exitCode = -1; // -1 also when it died of a signal
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    // Waits for the child and collects its output. When `stop` is set first,
    // the child is killed: it must not outlive the tool or keep writing.
    Result finish(const std::atomic<bool> *stop);
    void kill();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_exitCode = -2; // -2: not started
};
