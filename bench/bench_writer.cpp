// Writes the file named on the command line to standard output, like cat,
// so that the runner's benchmark starts a program of our own.
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    FILE *in = std::fopen(argv[argc - 1], "rb");
    if (!in)
        return 1;
    static char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (std::fwrite(buffer, 1, n, stdout) != n)
            return 1;
    }
    return 0;
}
