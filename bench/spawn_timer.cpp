// Times starting a program: spawns it COUNT times, one after the other, with extra
// environment variables, standard output and error on /dev/null, and prints the median
// and the minimum microseconds from spawn to reaped exit.
//
//   spawn_timer COUNT PROGRAM [NAME=VALUE...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: spawn_timer COUNT PROGRAM [NAME=VALUE...]\n");
        return 2;
    }
    int count = std::max(1, std::atoi(argv[1]));
    char* program = argv[2];
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    for (int i = 3; i < argc; ++i) env_text.emplace_back(argv[i]);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    char* child_argv[] = {program, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<double> micros;
    for (int i = 0; i < count; ++i) {
        auto start = std::chrono::steady_clock::now();
        pid_t pid;
        if (posix_spawn(&pid, program, &actions, nullptr, child_argv, env.data()) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int status;
        waitpid(pid, &status, 0);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("median %.1f us, min %.1f us\n", micros[micros.size() / 2], micros.front());
    return 0;
}
