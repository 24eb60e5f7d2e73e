#include "CommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/TempFolder.h"

namespace {

TEST(CommandLineTest, DefaultsAndEveryOption) {
    const auto defaults = CommandLine::Parse({});
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(defaults.options->database, "kestrovin-stats.sqlite");
    EXPECT_EQ(defaults.options->host, "127.0.0.1");
    EXPECT_EQ(defaults.options->port, 80);
    EXPECT_EQ(defaults.options->settings.newestVersion, "1.7.1");
    EXPECT_EQ(defaults.options->settings.throttleSeconds, 0);
    EXPECT_EQ(defaults.options->settings.publicUrl, "");
    EXPECT_FALSE(defaults.options->help);
    EXPECT_FALSE(defaults.options->stopWithParent);
    EXPECT_EQ(defaults.options->settings.logins.failuresPerAccount, 10);
    EXPECT_EQ(defaults.options->settings.logins.failuresPerAddress, 30);
    EXPECT_EQ(defaults.options->settings.logins.cacheLifetime, std::chrono::minutes(15));
    EXPECT_EQ(defaults.options->settings.http.connectionsPerAddress, 128u);

    const auto all =
        CommandLine::Parse({"--db", "/var/lib/stats.db", "--port=0", "--host", "0.0.0.0",
                            "--newest-version", "1.8", "--throttle-seconds=60", "--public-url",
                            "http://stats.example.org/", "--stop-with-parent", "--help"});
    ASSERT_TRUE(all.options) << all.error;
    EXPECT_EQ(all.options->database, "/var/lib/stats.db");
    EXPECT_EQ(all.options->port, 0);
    EXPECT_EQ(all.options->host, "0.0.0.0");
    EXPECT_EQ(all.options->settings.newestVersion, "1.8");
    EXPECT_EQ(all.options->settings.throttleSeconds, 60);
    EXPECT_EQ(all.options->settings.publicUrl, "http://stats.example.org");
    EXPECT_TRUE(all.options->help);
    EXPECT_TRUE(all.options->stopWithParent);
    EXPECT_FALSE(all.options->settings.sendsMail);

    const auto mail = CommandLine::Parse({"--smtp-url", "smtps://mail.example.org:465",
                                          "--mail-from=stats@example.org", "--smtp-user", "stats",
                                          "--smtp-password", "pw"});
    ASSERT_TRUE(mail.options) << mail.error;
    EXPECT_EQ(mail.options->smtp.url, "smtps://mail.example.org:465");
    EXPECT_EQ(mail.options->smtp.from, "stats@example.org");
    EXPECT_EQ(mail.options->smtp.user, "stats");
    EXPECT_EQ(mail.options->smtp.password, "pw");
    EXPECT_TRUE(mail.options->settings.sendsMail);
    EXPECT_EQ(mail.warnings.size(), 1u);

    const auto logins =
        CommandLine::Parse({"--failed-logins-per-account", "3", "--failed-logins-per-address=0",
                            "--credential-cache-seconds", "0", "--connections-per-address=0"});
    ASSERT_TRUE(logins.options) << logins.error;
    EXPECT_EQ(logins.options->settings.logins.failuresPerAccount, 3);
    EXPECT_EQ(logins.options->settings.logins.failuresPerAddress, 0);
    EXPECT_EQ(logins.options->settings.logins.cacheLifetime, std::chrono::seconds::zero());
    EXPECT_EQ(logins.options->settings.http.connectionsPerAddress, 0u);
}

TEST(CommandLineTest, UnusableArgumentsAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {"--verbose"},
        {"--port"},
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "eighty"},
        {"--throttle-seconds", "-5"},
        {"--newest-version", ""},
        {"--newest-version", "1.8\n"},
        {"--db="},
        {"--public-url", "stats.example.org"},
        {"8080"},
        {"--smtp-url", "mail.example.org", "--mail-from", "a@example.org"},
        {"--smtp-url", "smtp://mail.example.org"},
        {"--mail-from", "a@example.org"},
        {"--smtp-url", "smtp://mail.example.org", "--mail-from", "nobody"},
        {"--smtp-url", "smtp://mail.example.org", "--mail-from", "a@example.org\r\nBcc: b@x"},
        {"--smtp-user", "stats"},
        {"--failed-logins-per-account", "-1"},
        {"--failed-logins-per-address", "many"},
        {"--connections-per-address", "-1"},
        {"--credential-cache-seconds", "-1"},
    };
    for (const auto& arguments : cases) {
        const auto result = CommandLine::Parse(arguments);
        EXPECT_FALSE(result.options) << arguments[0];
        EXPECT_FALSE(result.error.empty()) << arguments[0];
    }
}

// The mail server's password from a file or the environment, never needing the command line,
// where every local user sees it.
class SmtpPasswordTest : public ::testing::Test {
protected:
    std::string WriteFile(const std::string& text, mode_t mode) {
        const auto file = folder_ / "smtp-password";
        std::ofstream(file) << text;
        ::chmod(file.c_str(), mode);
        return file.string();
    }
    static CommandLine::Result Parse(std::vector<std::string> more,
                                     const std::optional<std::string>& variable = std::nullopt) {
        std::vector<std::string> arguments = {"--smtp-url",  "smtp://mail.example.org",
                                              "--mail-from", "stats@example.org",
                                              "--smtp-user", "stats"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return CommandLine::Parse(arguments, variable);
    }

    TempFolder folder_;
};

TEST_F(SmtpPasswordTest, FileGivesItsFirstLineWithoutTheLineEnd) {
    const struct {
        const char* text;
        mode_t mode;
    } cases[] = {
        {"s3cret pass\n", 0600},
        {"s3cret pass\r\n", 0640},
        {"s3cret pass", 0400},
        {"s3cret pass\nsecond line\n", 0600},
    };
    for (const auto& c : cases) {
        const auto result = Parse({"--smtp-password-file", WriteFile(c.text, c.mode)});
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(result.options->smtp.password, "s3cret pass") << c.text;
        EXPECT_TRUE(result.warnings.empty());
    }
}

TEST_F(SmtpPasswordTest, UnusableFilesAreRefused) {
    const auto readableByAll = WriteFile("pw\n", 0644);
    const auto emptyFirstLine = (folder_ / "empty-first").string();
    std::ofstream(emptyFirstLine) << "\npw\n";
    ::chmod(emptyFirstLine.c_str(), 0600);
    const auto empty = (folder_ / "empty").string();
    std::ofstream{empty};
    ::chmod(empty.c_str(), 0600);
    for (const auto& file :
         {readableByAll, emptyFirstLine, empty, (folder_ / "missing").string()}) {
        const auto result = Parse({"--smtp-password-file", file});
        EXPECT_FALSE(result.options) << file;
        EXPECT_NE(result.error.find(file), std::string::npos) << result.error;
    }
    const auto good = (folder_ / "good").string();
    std::ofstream(good) << "pw\n";
    ::chmod(good.c_str(), 0600);
    EXPECT_FALSE(Parse({"--smtp-password-file", good, "--smtp-password", "pw"}).options);
    EXPECT_FALSE(CommandLine::Parse({"--smtp-password-file", good}).options);
}

TEST_F(SmtpPasswordTest, TheVariableServesWhenNoOptionGivesAPassword) {
    EXPECT_EQ(Parse({}, "from-env").options->smtp.password, "from-env");
    EXPECT_EQ(Parse({"--smtp-password", "given"}, "from-env").options->smtp.password, "given");
    EXPECT_EQ(Parse({"--smtp-password-file", WriteFile("in-file\n", 0600)}, "from-env")
                  .options->smtp.password,
              "in-file");
    // Without a log-in there is no use for it, and no mail server is no reason to refuse.
    EXPECT_EQ(CommandLine::Parse(
                  {"--smtp-url", "smtp://mail.example.org", "--mail-from", "stats@example.org"},
                  "from-env")
                  .options->smtp.password,
              "");
    EXPECT_TRUE(CommandLine::Parse({}, "from-env").options);
}

TEST(CommandLineTest, PasswordsOnTheCommandLineAreWarnedAbout) {
    const struct {
        std::vector<std::string> arguments;
        bool warned;
    } cases[] = {
        {{"--db", "postgresql://stats:pw@dbhost/kestrovin"}, true},
        {{"--db", "postgres://stats:pw@dbhost:5433/kestrovin"}, true},
        {{"--db", "postgresql://stats@dbhost/kestrovin?password=pw"}, true},
        {{"--db", "postgresql://stats@dbhost/kestrovin"}, false},
        {{"--db", "postgresql://dbhost:5432/kestrovin?sslmode=require"}, false},
        {{"--db", "/var/lib/stats:old@2024.sqlite"}, false},
        {{"--smtp-url", "smtp://mail.example.org", "--mail-from", "stats@example.org",
          "--smtp-user", "stats", "--smtp-password", "pw"},
         true},
    };
    for (const auto& c : cases) {
        const auto result = CommandLine::Parse(c.arguments);
        ASSERT_TRUE(result.options) << result.error;
        EXPECT_EQ(result.warnings.size(), c.warned ? 1u : 0u) << c.arguments[1];
        for (const auto& warning : result.warnings) {
            EXPECT_NE(warning.find("process list"), std::string::npos) << warning;
        }
    }
}

}  // namespace
