// Stands in for the unpack tool in the runner's tests: prints its arguments
// one per line, or plays the behaviour named by FAKE_UNPACK_MODE.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <csignal>

#include <unistd.h>

namespace {

void Write(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(1, data, size);
        if (n <= 0)
            std::exit(2);
        data += n;
        size -= size_t(n);
    }
}

void Write(const std::string &text)
{
    Write(text.data(), text.size());
}

void SleepMs(long ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStop(int signal)
{
    g_stopSignal = signal;
}

long EnvNumber(const char *name, long fallback)
{
    const char *value = std::getenv(name);
    return value ? std::atol(value) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    const char *env = std::getenv("FAKE_UNPACK_MODE");
    const std::string mode = env ? env : "args";
    if (mode == "args") {
        for (int i = 1; i < argc; ++i)
            Write(std::string(argv[i]) + "\n");
    } else if (mode == "big") {
        // 10 MiB in lines of 64 bytes, numbered.
        std::string chunk;
        char line[80];
        const int lines = 10 * 1024 * 1024 / 64;
        for (int i = 0; i < lines; ++i) {
            std::snprintf(line, sizeof line, "line %08d ..................................................\n", i);
            chunk += line;
            if (chunk.size() > 60000) {
                Write(chunk);
                chunk.clear();
            }
        }
        Write(chunk);
    } else if (mode == "raw") {
        // FAKE_UNPACK_BYTES with \xHH escapes, so tests can send any byte.
        const char *text = std::getenv("FAKE_UNPACK_BYTES");
        std::string bytes;
        for (size_t i = 0; text && text[i]; ++i) {
            if (text[i] == '\\' && text[i + 1] == 'x' && text[i + 2] && text[i + 3]) {
                bytes += char(std::strtol(std::string(text + i + 2, 2).c_str(), nullptr, 16));
                i += 3;
            } else {
                bytes += text[i];
            }
        }
        Write(bytes);
    } else if (mode == "stdin") {
        char c;
        const ssize_t n = ::read(0, &c, 1);
        Write(n == 0 ? "stdin: end\n" : "stdin: data\n");
        const char err[] = "this goes to standard error\n";
        if (::write(2, err, sizeof err - 1) < 0)
            Write("stderr: closed\n");
    } else if (mode == "drip") {
        // A line every FAKE_UNPACK_INTERVAL_MS (100), FAKE_UNPACK_LINES of them.
        const char *count = std::getenv("FAKE_UNPACK_LINES");
        const char *interval = std::getenv("FAKE_UNPACK_INTERVAL_MS");
        const int lines = count ? std::atoi(count) : 30;
        for (int i = 0; i < lines; ++i) {
            Write("drip " + std::to_string(i) + "\n");
            SleepMs(interval ? std::atol(interval) : 100);
        }
    } else if (mode == "record") {
        // Who it is, what it got on its command line and on standard input;
        // then it stays a while so others can look at it.
        Write("self " + std::to_string(::getpid()) + "\n");
        for (int i = 1; i < argc; ++i)
            Write(std::string("arg ") + argv[i] + "\n");
        std::string input;
        char buffer[256];
        for (ssize_t n; (n = ::read(0, buffer, sizeof buffer)) > 0;)
            input.append(buffer, size_t(n));
        std::string shown;
        for (const char c : input)
            shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        Write("stdin " + shown + "\n");
        const char *sleep = std::getenv("FAKE_UNPACK_SLEEP_MS");
        SleepMs(sleep ? std::atol(sleep) : 0);
        Write("done\n");
    } else if (mode == "hexargs") {
        // The exact bytes of every argument, whatever their encoding.
        static const char digits[] = "0123456789abcdef";
        for (int i = 1; i < argc; ++i) {
            std::string hex;
            for (const char *p = argv[i]; *p; ++p) {
                hex += digits[(unsigned char)*p >> 4];
                hex += digits[(unsigned char)*p & 15];
            }
            Write(hex + "\n");
        }
    } else if (mode == "sleep") {
        Write("started\n");
        SleepMs(std::atol(std::getenv("FAKE_UNPACK_SLEEP_MS")));
        Write("done\n");
    } else if (mode == "hang") {
        // Leaves a child behind that only a kill of the whole group ends.
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;)
                ::pause();
        }
        Write("child " + std::to_string(child) + "\n");
        Write("self " + std::to_string(::getpid()) + "\n");
        for (;;)
            ::pause();
    } else if (mode == "slow") {
        // What innounp 2.3 does with --progress: FAKE_UNPACK_LINES files, one
        // every FAKE_UNPACK_INTERVAL_MS, a "<p>" line after each; SIGTERM
        // ends it as our tool ends (its line, exit 143).
        std::signal(SIGTERM, OnStop);
        bool progress = false;
        for (int i = 1; i < argc; ++i)
            progress = progress || std::strcmp(argv[i], "--progress") == 0;
        const long files = EnvNumber("FAKE_UNPACK_LINES", 30);
        for (long i = 0; i < files && !g_stopSignal; ++i) {
            SleepMs(EnvNumber("FAKE_UNPACK_INTERVAL_MS", 100));
            if (g_stopSignal)
                break;
            Write("<0>extracted: file" + std::to_string(i) + "\n");
            if (progress)
                Write("<p>" + std::to_string((i + 1) * 1000) + " " + std::to_string(files * 1000) + " "
                      + std::to_string(i + 1) + " " + std::to_string(files) + "\n");
        }
        if (g_stopSignal) {
            Write("<1>Stopped by signal " + std::to_string(int(g_stopSignal)) + "; partial files were removed.\n");
            return 128 + int(g_stopSignal);
        }
        Write("<0>Summary: <2>" + std::to_string(files) + " extracted, 0 skipped, 0 duplicates left out, 0 failed (of "
              + std::to_string(files) + " selected)\n");
    } else if (mode == "password") {
        // An installer that needs a password, given with -p or on standard input (-f-).
        std::string password;
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "-p", 2) == 0)
                password = argv[i] + 2;
            if (std::strcmp(argv[i], "-f-") == 0) {
                char buffer[256];
                const ssize_t n = ::read(0, buffer, sizeof buffer);
                if (n > 0)
                    password.assign(buffer, size_t(n));
                while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
                    password.pop_back();
            }
        }
        if (password.empty()) {
            Write("<1>This installer needs a password: give it with -p, -f<file> or -f-.\n");
            return 2;
        }
        Write("password " + password + "\n");
        Write("<0>Summary: <2>1 extracted, 0 skipped, 0 duplicates left out, 0 failed (of 1 selected)\n");
    } else if (mode == "language") {
        // Needs a password, and says so in the language it is told, as our tool does.
        const char *language = std::getenv("LANGUAGE");
        const bool german = language && std::strncmp(language, "de", 2) == 0;
        Write(std::string("language ") + (language ? language : "") + "\n");
        Write(german ? "<1>Dieser Installer braucht ein Kennwort, um seine Dateien zu entpacken.\n"
                     : "<1>This installer needs a password to unpack its files.\n");
        Write("<m>failure passwordNeeded\n");
        return 2;
    } else {
        Write("unknown mode\n");
        return 1;
    }
    return int(EnvNumber("FAKE_UNPACK_EXIT", 0));
}
