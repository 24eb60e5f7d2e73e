#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListeningSocket.h"
#include "ServerFixture.h"
#include "files/FileIo.h"
#include "support/TempFolder.h"

namespace {

// kestrovin-stats-server as a child process whose standard output the test reads.
class ServerProcess {
public:
    // `launcher`: a program (with its arguments) that runs the server, as systemd's tools do.
    explicit ServerProcess(std::vector<std::string> arguments,
                           const std::vector<std::string>& launcher = {}) {
        arguments.insert(arguments.begin(), KESTROVIN_STATS_SERVER_PATH);
        arguments.insert(arguments.begin(), launcher.begin(), launcher.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) {
            close(output_);
        }
    }

    // The next line of output, without its line feed; "" at the end of the output.
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(output_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    std::string ReadRest() {
        std::string rest;
        char buffer[256];
        ssize_t count;
        while ((count = read(output_, buffer, sizeof buffer)) > 0) {
            rest.append(buffer, static_cast<std::size_t>(count));
        }
        return rest;
    }
    // The exit status after a signal, or -1 when the process did not exit normally.
    int Stop(int signal) {
        kill(pid_, signal);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

TEST(ExecutableTest, SaysWhereItListensServesAndStopsCleanlyOnSigterm) {
    TempFolder folder;
    std::string firstToken;
    for (int signal : {SIGTERM, SIGINT}) {
        ServerProcess server(
            {"--db", (folder / "stats.sqlite").string(), "--port", "0", "--newest-version", "2.0"});
        const std::string line = server.ReadLine();
        const std::string prefix = "Listening on 127.0.0.1:";
        ASSERT_TRUE(line.starts_with(prefix)) << line;
        const int port = std::stoi(line.substr(prefix.size()));
        // Without a mail server it says where its messages are kept, and the outbox page's
        // address with the token it keeps beside them, the owner's only, from start to start.
        const auto tokenFile = folder / "stats-outbox.token";
        const auto token = ReadWholeFile(tokenFile).value_or("?");
        EXPECT_EQ(token.size(), 33u) << token;
        EXPECT_EQ(token, firstToken.empty() ? token : firstToken);
        firstToken = token;
        EXPECT_EQ(std::filesystem::status(tokenFile).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(server.ReadLine(),
                  "Sends no mail: messages are kept in " + (folder / "stats-outbox").string() +
                      " (on this machine also at /outbox/" + token.substr(0, 32) + "/)");

        httplib::Client client("127.0.0.1", port);
        const auto reply =
            client.Post("/server.php", EncodedBody({{"action", "check_version"}, {"os", "x"}}),
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "2.0");

        EXPECT_EQ(server.Stop(signal), 0);
        EXPECT_EQ(server.ReadRest(), "Stopped.\n");
    }
}

// A port free a moment ago.
int FreePort() {
    std::string error;
    const int probe = ListeningSocket::Open("127.0.0.1", 0, error);
    const int port = ListeningSocket::PortOf(probe);
    close(probe);
    return port;
}

TEST(ExecutableTest, ServesTheSocketASocketUnitHandsOver) {
    constexpr const char* kActivate = "/usr/bin/systemd-socket-activate";
    if (access(kActivate, X_OK) != 0) {
        GTEST_SKIP() << kActivate << " is missing (package systemd)";
    }
    TempFolder folder;
    const std::string address = "127.0.0.1:" + std::to_string(FreePort());
    // An address the server could not listen on itself: it must take the one handed over.
    ServerProcess server(
        {"--db", (folder / "stats.sqlite").string(), "--host", "192.0.2.1", "--port", "8"},
        {kActivate, "-l", address});
    EXPECT_EQ(server.ReadLine(), "Listening on " + address + " as 3.");

    // The first connection starts it, as systemd starts the service.
    httplib::Client client("127.0.0.1", std::stoi(address.substr(address.find(':') + 1)));
    client.set_read_timeout(std::chrono::seconds(30));
    const auto home = client.Get("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    std::string line;
    while (!(line = server.ReadLine()).empty() && !line.starts_with("Listening on ")) {
    }
    EXPECT_EQ(line, "Listening on " + address + " (the socket systemd handed over)");
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

TEST(ExecutableTest, RefusesWhatItCannotUse) {
    TempFolder folder;
    ServerProcess badOption({"--port", "eighty"});
    EXPECT_EQ(badOption.Wait(), 2);
    EXPECT_NE(badOption.ReadRest().find("--port needs a number"), std::string::npos);

    // Socket activation that hands over something else than a listening socket.
    ServerProcess notASocket(
        {"--db", (folder / "stats.sqlite").string()},
        {"/bin/sh", "-c", "LISTEN_PID=$$ LISTEN_FDS=1 exec \"$0\" \"$@\" 3</dev/null"});
    EXPECT_EQ(notASocket.Wait(), 1);
    EXPECT_NE(notASocket.ReadRest().find("not a listening TCP socket"), std::string::npos);

    ServerProcess badDatabase({"--db", (folder / "missing" / "stats.sqlite").string()});
    EXPECT_EQ(badDatabase.Wait(), 1);
    EXPECT_NE(badDatabase.ReadRest().find("cannot open the database"), std::string::npos);

    // Nothing listens on port 1; the password in the URL is not repeated.
    ServerProcess noPostgres({"--db", "postgresql://stats:topsecret@127.0.0.1:1/stats"});
    EXPECT_EQ(noPostgres.Wait(), 1);
    const std::string refusal = noPostgres.ReadRest();
    EXPECT_NE(refusal.find("cannot open the database at the given URL"), std::string::npos)
        << refusal;
    EXPECT_EQ(refusal.find("topsecret"), std::string::npos) << refusal;

    ServerProcess help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    const std::string usage = help.ReadRest();
    EXPECT_NE(usage.find("--throttle-seconds N"), std::string::npos);
    EXPECT_NE(usage.find("--smtp-url URL"), std::string::npos);
    EXPECT_NE(usage.find("Without --smtp-url it sends no mail"), std::string::npos);
}

}  // namespace
