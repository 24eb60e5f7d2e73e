#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerFixture.h"
#include "files/FileIo.h"
#include "support/TempFolder.h"

namespace {

// kestrovin-stats-server as a child process whose standard output the test reads.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), KESTROVIN_STATS_SERVER_PATH);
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

TEST(ExecutableTest, RefusesWhatItCannotUse) {
    TempFolder folder;
    ServerProcess badOption({"--port", "eighty"});
    EXPECT_EQ(badOption.Wait(), 2);
    EXPECT_NE(badOption.ReadRest().find("--port needs a number"), std::string::npos);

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
