/*
 * Runs a child process on three pipes and gathers what it prints. Starting spawns the program,
 * writes the whole input and closes that pipe before returning; finishing then reads both output
 * pipes together until they close, and reaps the child. The process ID and the two read ends are
 * the state these steps share. Killing releases them all, and the destructor relies on that, so an
 * object dropped early leaves no running child behind.
 */
#include "engines/innoextract/ChildProcess.h"

#include "base/FdGuard.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Follows symbolic links; a directory fails here although it may carry execute permission.
bool IsExecutableFile(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Cuts at line feeds, drops one carriage return before each and removes empty lines at the end
// only: "a\r\n\nb\n\n" gives "a", "", "b".
std::vector<std::string> SplitLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Loops because a pipe may take only part of the data per call.
void WriteAll(int fd, const std::string &data)
{
    for (size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the child stopped reading (EPIPE); its exit says why
        done += size_t(n);
    }
}

} // namespace

// A name containing a slash skips the PATH search. With a PATH of "/usr/bin::/opt", the candidates
// are tried in the order /usr/bin, the current folder, /opt.
std::string FindProgram(const std::string &name)
{
    if (name.empty())
        return std::string();
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name) ? name : std::string();
    const char *path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (dir.empty())
            dir.assign(1, '.');
        const std::string candidate = dir + '/' + name;
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return std::string();
}

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::start(const std::string &program, const std::vector<std::string> &args, const std::string &input)
{
    // Index 0 of each pair is the read end, index 1 the write end. Close-on-exec keeps the tool's
    // own ends out of the child; the copies made by dup2 below stay open there.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return false;
    FdGuard inRead(in[0]), inWrite(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    FdGuard outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0)
        return false;
    FdGuard errRead(err[0]), errWrite(err[1]);

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    // The tool ignores SIGPIPE (it writes to pipes that may close); the child
    // gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // Does no PATH search, so the program must already be a usable path, as FindProgram returns
    // it.
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        return false;
    }
    // No longer -2, so started() stays true even after kill() clears the process ID.
    m_exitCode = -1;
    // The child's ends must be closed here: while the tool held a write end, reading the output
    // would never reach end of file.
    inRead.reset();
    outWrite.reset();
    errWrite.reset();
    WriteAll(inWrite.get(), input);
    // Gives the child end of file on its standard input.
    inWrite.reset();
    m_out = outRead.release();
    m_err = errRead.release();
    return true;
}

void ChildProcess::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Reaps the child so that no zombie remains. Clearing the ID afterwards makes a second
        // call harmless.
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    for (int *fd : { &m_out, &m_err }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

ChildProcess::Result ChildProcess::finish(const std::atomic<bool> *stop)
{
    Result result;
    if (m_pid <= 0)
        return result;
    result.started = true;
    std::string out, err;
    char buffer[16384];
    // Both pipes are served in one loop, since a child blocked on a full error pipe would never
    // finish its output. The 100 ms timeout lets a stop request be noticed while the child is
    // silent.
    while (m_out >= 0 || m_err >= 0) {
        if (stop && stop->load()) {
            kill();
            return result;
        }
        // A pipe already closed has descriptor -1, which poll ignores.
        pollfd fds[2] = { { m_out, POLLIN, 0 }, { m_err, POLLIN, 0 } };
        const int ready = ::poll(fds, 2, 100);
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2 && ready > 0; ++i) {
            // A hang-up can come with data still buffered, so reading goes on until it returns
            // nothing.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0) {
                (i == 0 ? out : err).append(buffer, size_t(got));
                continue;
            }
            ::close(fds[i].fd);
            (i == 0 ? m_out : m_err) = -1;
        }
    }
    int status = 0;
    // Closed pipes don't mean the child has exited; waiting without blocking keeps the stop flag
    // effective here too.
    for (;;) {
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if (done < 0 && errno != EINTR)
            break;
        if (stop && stop->load()) {
            kill();
            return result;
        }
        if (done == 0)
            ::usleep(2000);
    }
    m_pid = -1;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_exitCode = result.exitCode;
    result.out = SplitLines(out);
    result.err = SplitLines(err);
    return result;
}
