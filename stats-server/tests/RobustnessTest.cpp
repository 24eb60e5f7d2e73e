/*
 * Tests how the stats server answers malformed, oversized, hostile or slow requests. The checks
 * include code-page bytes, NUL bytes, overlong fields, numbers out of range, wrong methods and
 * paths, and clients that trickle bytes. Each test is a parametrised fixture test, built on
 * EngineServerFixture's helpers for posting forms and registering accounts. Several tests end by
 * showing the server still answers an ordinary request.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"

namespace {

class RobustnessTest : public EngineServerFixture {
protected:
    // A check_version for windows must still get "1.7.1". Called after a run of bad requests, it
    // shows they left the server able to answer.
    void ExpectStillAnswering() {
        EXPECT_EQ(Reply({{"action", "check_version"}, {"os", "windows"}}), "1.7.1");
    }
};

TEST_P(RobustnessTest, BodiesThatAreNotAnEncodedFormGet400AndTheServerCarriesOn) {
    // A valid encoded form. Several cases below cut or extend it, so that each differs from a good
    // body in one way only.
    const std::string version = EncodedBody({{"action", "check_version"}, {"os", "windows"}});
    struct Case {
        const char* what;
        std::string body;
    };
    // "no equals sign" keeps only the first field's name, and "a field twice" appends the last
    // field, whatever it is, once more. The two cases that pass false to EncodedBody put
    // client_version somewhere other than last or leave it out.
    const Case cases[] = {
        {"empty body", ""},
        {"fields in clear", "action=check_version&os=windows&client_version=1.7.1"},
        {"no equals sign", version.substr(0, version.find('='))},
        {"trailing ampersand", version + "&"},
        {"leading ampersand", "&" + version},
        {"percent escapes", "%61ction=skeld"},
        {"a value cut in the middle", version.substr(0, version.size() - 1)},
        {"a field twice", version + "&" + version.substr(version.rfind('&') + 1)},
        {"client_version not last",
         EncodedBody({{"client_version", "1.7.1"}, {"action", "check_version"}, {"os", "windows"}},
                     false)},
        {"no client_version", EncodedBody({{"action", "check_version"}, {"os", "windows"}}, false)},
        {"no action", EncodedBody({{"os", "windows"}})},
        {"unknown action", EncodedBody({{"action", "format_disk"}})},
        {"missing field", EncodedBody({{"action", "check_version"}})},
        {"skeld without its miles", EncodedBody({{"action", "skeld"},
                                                 {"ostype", "1"},
                                                 {"userid", "1"},
                                                 {"password", "p"},
                                                 {"computer", "c"},
                                                 {"token", "t"},
                                                 {"keycount", "1"},
                                                 {"clickcount", "1"}})},
        {"reset_token with a user id that is no number",
         EncodedBody(
             {{"action", "reset_token"}, {"userid", "one"}, {"password", "p"}, {"computer", "c"}})},
        {"binary bytes", std::string("\0\xff\x80=\x01", 5)},
    };
    // Every case must get 400 with a body starting "Bad request: ". The case's description goes
    // into the failure message, so a failing case can be told apart.
    for (const Case& c : cases) {
        const Posted posted = PostBody(c.body);
        EXPECT_EQ(posted.status, 400) << c.what << ": " << posted.body;
        EXPECT_TRUE(posted.body.starts_with("Bad request: ")) << c.what << ": " << posted.body;
    }
    ExpectStillAnswering();
}

// What a client sends in its own code page, or a hostile one sends at all: every engine gives
// the same answer, and none of them counts a skeld or uses up its token.
TEST_P(RobustnessTest, HostileFieldsGetTheSameAnswerFromEveryEngine) {
    // A fresh account whose userId and token the skeld form below uses.
    const auto alice = Register("alice");
    // A skeld that would be valid for alice. Every case below changes one field of a copy of it.
    const Fields skeld = {{"action", "skeld"},    {"ostype", "1"},      {"userid", alice.userId},
                          {"password", "secret"}, {"computer", "desk"}, {"token", alice.token},
                          {"keycount", "5"},      {"clickcount", "1"},  {"miles", "0.000"}};
    // The fields are taken by value, so `skeld` itself never changes. Every field named `name` is
    // set to `value`, and a name that is not there leaves the copy as it was.
    const auto with = [](Fields fields, const std::string& name, const std::string& value) {
        for (auto& field : fields) {
            if (field.first == name) {
                field.second = value;
            }
        }
        return fields;
    };
    // A register_account form with defaults for the fields a case does not vary.
    const auto registration = [](const std::string& name, const std::string& computer = "desk",
                                 const std::string& email = "someone@example.org") {
        return Fields{{"action", "register_account"},
                      {"username", name},
                      {"password", "secret"},
                      {"computer", computer},
                      {"email", email}};
    };
    const std::string jurgen = "J\xfcrgen";  // "Jürgen" in a Windows code page
    // Built with an explicit length of 5: a plain literal would end at its first byte, the NUL.
    const std::string nul("\0junk", 5);
    Fields nulInName = skeld;
    // skeld's last field is miles, so this gives it the name "miles" followed by NUL and "junk".
    nulInName.back().first = "miles" + nul;
    // `status` is the HTTP status, and `reply` is matched only as a prefix of the body.
    struct Case {
        std::string what;
        Fields fields;
        int status;
        std::string reply;  // the start of the body
    };
    // 18 nines fit in 64 bits and only find no account, but 20 nines (about 1e20) exceed 2^64-1
    // (about 1.8e19) and get 400. A bad token, even of 100,000 bytes, is answered "200 WT", not
    // 400. 64 bytes of 0xFC register while 65 ASCII bytes do not, so the name limit counts bytes.
    // "j\xfcRGEN" differs from "J\xfcrgen" only in the case of ASCII letters, so it is taken as
    // already registered.
    std::vector<Case> cases = {
        {"token in another code page", with(skeld, "token", "\xe4\xf6\xfc"), 200, "200 WT"},
        {"token of 100,000 bytes", with(skeld, "token", std::string(100'000, 't')), 200, "200 WT"},
        {"password in another code page", with(skeld, "password", jurgen), 200, "501 BAD PASSWORD"},
        {"computer in another code page", with(skeld, "computer", "B\xfcro"), 200,
         "500 AC UNKNOWN"},
        {"computer of 10,000 bytes", with(skeld, "computer", std::string(10'000, 'c')), 200,
         "500 AC UNKNOWN"},
        {"user id of 18 digits", with(skeld, "userid", "999999999999999999"), 200,
         "500 AC UNKNOWN"},
        {"user id beyond 64 bits", with(skeld, "userid", "99999999999999999999"), 400,
         "Bad request: "},
        {"negative user id", with(skeld, "userid", "-1"), 200, "500 AC UNKNOWN"},
        {"key count in hexadecimal", with(skeld, "keycount", "0x10"), 400, "Bad request: "},
        {"miles with a decimal comma", with(skeld, "miles", "0,5"), 400, "Bad request: "},
        {"computer list for a name in another code page",
         {{"action", "computer_list"}, {"username", jurgen}, {"password", "secret"}},
         200,
         "500 AC UNKNOWN"},
        {"account info for a computer in another code page",
         {{"action", "accountinfo"},
          {"username", "alice"},
          {"password", "secret"},
          {"computer", "B\xfcro"}},
         200,
         "500 AC UNKNOWN"},
        {"name of 65 bytes", registration(std::string(65, 'n')), 200,
         "200 MSG The account name must have 1 to 64 characters."},
        {"name of 64 bytes in another code page", registration(std::string(64, '\xfc')), 200,
         "100 OK "},
        {"name in another code page", registration(jurgen), 200, "100 OK "},
        {"that name in other ASCII letters' case", registration("j\xfcRGEN"), 200,
         "502 AC REGISTERED"},
        // Only ASCII letters are folded: the code page's capital Ü makes another name.
        {"that name with a capital umlaut", registration("J\xdcrgen"), 200, "100 OK "},
        {"computer and e-mail in another code page",
         registration("bob", "B\xfcro", "b\xe4r@example.org"), 200, "100 OK "},
        {"keyboard image in another code page",
         {{"action", "keyboard_image"},
          {"userid", alice.userId},
          {"password", "secret"},
          {"computer", "desk"},
          {"xml",
           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- M\xfcller -->"
           "<KeyFrequencies><Letters><A>5</A></Letters></KeyFrequencies>"}},
         200,
         "100 OK "},
        {"NUL in a name being registered", registration("al" + nul), 400, "Bad request: "},
        {"NUL in a field's name", nulInName, 400, "Bad request: "},
    };
    // A NUL would end the text early where an engine takes it as a C string: "desk\0junk"
    // would find "desk" there and not elsewhere.
    for (const auto& [name, value] : skeld) {
        // One case for each of skeld's nine fields, its value followed by the NUL and junk.
        cases.push_back({"NUL in " + name, with(skeld, name, value + nul), 400, "Bad request: "});
    }
    // Each case must match both the status and the start of the body, and the case's description
    // goes into the failure message.
    for (const Case& c : cases) {
        const Posted posted = Post(c.fields);
        EXPECT_EQ(posted.status, c.status) << c.what << ": " << posted.body;
        EXPECT_TRUE(posted.body.starts_with(c.reply)) << c.what << ": " << posted.body;
    }
    // This passes only if alice's token still works and the counts come back as this skeld's own 1
    // and 1. That is how the test shows no case before it counted a skeld or used up the token.
    EXPECT_TRUE(Skeld(alice.userId, alice.token, 1, 1).starts_with("100 P OK 1\t1\t"));
}

// The client sends names in the system's code page, which need not be UTF-8: they are kept
// and compared byte for byte.
TEST_P(RobustnessTest, NamesInAnotherCodePageAreKeptByteForByte) {
    // Name, password, computer and e-mail all hold bytes that are not valid UTF-8.
    const auto account = Register("J\xfcrgen", "p\xe4ss", "B\xfcro", "j\xfc@example.org");
    EXPECT_TRUE(Skeld(account.userId, account.token, 3, 2, "0.000", "p\xe4ss", "B\xfcro")
                    .starts_with("100 P OK 3\t2\t"));
    // The name is asked for with its ASCII letters' case changed, and the computer must come back
    // with its byte unchanged.
    EXPECT_EQ(
        Reply({{"action", "computer_list"}, {"username", "j\xfcRGEN"}, {"password", "p\xe4ss"}}),
        "100 OK B\xfcro");
    const auto info = PayloadFields(Reply({{"action", "accountinfo"},
                                           {"username", "J\xfcrgen"},
                                           {"password", "p\xe4ss"},
                                           {"computer", "B\xfcro"}}),
                                    "100 AC OK");
    // The accountinfo payload must split into seven fields. The first is the stored e-mail, byte
    // for byte, and the second is 3, matching the key count of the skeld above.
    ASSERT_EQ(info.size(), 7u);
    EXPECT_EQ(info[0], "j\xfc@example.org");
    EXPECT_EQ(info[1], "3");
}

TEST_P(RobustnessTest, OversizedBodyGets413) {
    // One byte over kMaxBodyBytes gets 413. A body of exactly kMaxBodyBytes is read and then
    // rejected as a bad form with 400, so the limit itself is allowed.
    const std::string huge(StatsServer::kMaxBodyBytes + 1, 'a');
    EXPECT_EQ(PostBody(huge).status, 413);
    ExpectStillAnswering();

    // Just under the limit is read and judged on its content.
    EXPECT_EQ(PostBody(std::string(StatsServer::kMaxBodyBytes, 'a')).status, 400);
}

TEST_P(RobustnessTest, ALongKeyboardImageFitsInOneRequest) {
    const auto account = Register("alice");
    std::string xml = "<KeyFrequencies><Letters>";
    // Each element is 20 bytes, so the XML holds 40,000 bytes of elements plus the enclosing tags.
    for (int i = 0; i < 2000; ++i) {
        xml += "<Unknown>1</Unknown>";
    }
    xml += "</Letters></KeyFrequencies>";
    const std::string reply = Reply({{"action", "keyboard_image"},
                                     {"userid", account.userId},
                                     {"password", "secret"},
                                     {"computer", "desk"},
                                     {"xml", xml}});
    // The text after the 7 bytes of "100 OK " is used as the image's path.
    ASSERT_TRUE(reply.starts_with("100 OK ")) << reply;
    const Posted image = Get("/keyboard-images/" + reply.substr(7));
    // The 2,000 repeated elements must be added into one count, which the page prints with a
    // thousands separator.
    EXPECT_NE(image.body.find("Other keys: Unknown 2,000"), std::string::npos);
}

TEST_P(RobustnessTest, OtherMethodsAndAddresses) {
    // /server.php takes only POST, with or without a query string, and gets 405 otherwise.
    EXPECT_EQ(Get("/server.php").status, 405);
    EXPECT_EQ(Get("/server.php?action=skeld").status, 405);
    EXPECT_EQ(Get("/nothing-here").status, 404);
    // A non-numeric id, an id with no user, and an id too long for 64 bits all get 404 rather than
    // 400.
    EXPECT_EQ(Get("/stats/users/abc/").status, 404);
    EXPECT_EQ(Get("/stats/users/99/").status, 404);
    EXPECT_EQ(Get("/stats/users/99999999999999999999999/").status, 404);
    // A form posted anywhere but /server.php gets 404.
    EXPECT_EQ(PostWebForm("/wiki/", "a=b").status, 404);
    ExpectStillAnswering();
}

// Dozens of clients that send their request one byte every three seconds, as a slow or hostile
// peer does, while an ordinary skeld comes in: the skeld is answered while they still send.
TEST_P(RobustnessTest, SlowClientsCannotHoldTheServer) {
    const auto account = Register("alice");
    constexpr int kSlowClients = 40;
    std::atomic<bool> done = false;
    std::latch started(kSlowClients);
    // Declared after `done` and `started`, the threads are joined when they go out of scope,
    // before those two, so the references the lambdas hold stay valid.
    std::vector<std::jthread> slowClients;
    for (int i = 0; i < kSlowClients; ++i) {
        slowClients.emplace_back([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(server_->Port()));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            // The head has no blank line, so it is never complete. At one byte every 3 seconds its
            // 44 bytes would take about 132 seconds.
            const std::string request = "POST /server.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            for (std::size_t sent = 0; sent < request.size() && !done; ++sent) {
                ::send(fd, &request[sent], 1, MSG_NOSIGNAL);
                // The latch counts down only after the first byte, so the main thread waits until
                // all 40 clients have begun a request.
                if (sent == 0) {
                    started.count_down();
                }
                // Thirty 100 ms sleeps instead of one 3-second sleep, so each client stops within
                // about 100 ms once `done` is set.
                for (int tick = 0; tick < 30 && !done; ++tick) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
            ::close(fd);
        });
    }
    started.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Generous: without the server's time-outs this waits for as long as the slow clients send.
    httplib::Client client = Client();
    // A reply within 30 seconds shows the skeld was not made to wait behind the slow clients' 132
    // seconds.
    client.set_read_timeout(std::chrono::seconds(30));
    const auto reply =
        client.Post("/server.php", EncodedBody(SkeldForm(account.userId, account.token, 5, 1)),
                    "application/x-www-form-urlencoded");
    // Set before the ASSERT so that even when it fails and returns early, the slow clients stop
    // and the jthreads can be joined at once.
    done = true;
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->body.starts_with("100 P OK 5\t1\t")) << reply->body;
}

// Instantiates this parametrised suite through the INSTANTIATE_FOR_EVERY_ENGINE macro.
INSTANTIATE_FOR_EVERY_ENGINE(RobustnessTest);

}  // namespace
