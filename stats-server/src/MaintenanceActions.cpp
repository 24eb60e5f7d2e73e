/*
 * Handles the client's maintenance requests: replacing a computer's token, asking for a new
 * password by mail, storing a keyboard image and reporting the newest version. Each request starts
 * by parsing the user id from the form. The token and image requests then need the account's
 * password and computer to pass CredentialCheck. The password reset needs only a known user id: it
 * stores the new password's hash with a digest of a random code, then mails the code as a
 * confirmation link to the account's address.
 */
#include "MaintenanceActions.h"

#include "AccountRules.h"
#include "CredentialCheck.h"
#include "NumberText.h"
#include "PasswordSeal.h"
#include "RandomToken.h"
#include "ReplyText.h"

namespace {

// Sizes in random bytes handed to RandomToken::Hex for the computer token, the reset code and the
// image name.
constexpr std::size_t kTokenBytes = 16;
// Longer than the codes mailed before codes were stored as digests, which still work.
constexpr std::size_t kCodeBytes = 20;
constexpr std::size_t kImageNameBytes = 12;

// The mail carries the new password itself along with the link, which ResetPassword builds from
// the public URL and the random code.
std::string ConfirmationMail(const Account& account, std::string_view password,
                             const std::string& link) {
    return "Someone asked, from the Kestrovin client, for a new password for your statistics "
           "account.\n\n    Account name: " +
           account.name + "\n    User id:      " + std::to_string(account.userId) +
           "\n    New password: " + std::string(password) +
           "\n\nKeep the new password: you need it to log in on another computer or after "
           "logging off. The client already uses it. It becomes valid on the server once you "
           "confirm it within 48 hours on this page:\n\n    " +
           link +
           "\n\nUntil then your old password stays valid. If you did not ask for a new "
           "password, ignore this message.\n";
}

}  // namespace

ActionReply MaintenanceActions::ResetToken(const DecodedForm& form) {
    const auto userId = NumberText::ParseInteger(form.Find("userid").value_or(""));
    if (!userId) {
        return ReplyText::BadRequest("userid must be a number");
    }
    // The status reply passed here goes to FailureReply together with the check's status, and
    // FailureReply picks what the client receives.
    const auto login = CredentialCheck::ById(context_, form.ClientAddress(), *userId,
                                             form.Find("password").value_or(""),
                                             form.Find("computer").value_or(""));
    if (login.status != CredentialCheck::Status::Passed) {
        return CredentialCheck::FailureReply(login.status, ReplyText::Status("500 RT ERROR"));
    }
    const auto token = RandomToken::Hex(kTokenBytes);
    // The new token replaces the computer's old one, so an upload that still shows the old token
    // is refused by ApplySkeld.
    if (!token || !context_.database.ReplaceToken(login.computer.computerId, *token)) {
        return ReplyText::Status("500 RT ERROR");
    }
    return ReplyText::WithPayload("100 OK", *token);
}

ActionReply MaintenanceActions::ResetPassword(const DecodedForm& form) {
    const auto userId = NumberText::ParseInteger(form.Find("userid").value_or(""));
    if (!userId) {
        return ReplyText::BadRequest("userid must be a number");
    }
    const std::string newPassword = form.Find("new_password").value_or("");
    const auto account = context_.database.FindAccount(*userId);
    // An unknown user id is reported before the new password is judged; a database failure gives
    // the generic error.
    switch (account.status) {
        case LookupStatus::Missing:
            return ReplyText::Status("500 AC UNKNOWN");
        case LookupStatus::Failed:
            return ReplyText::Status("500 RP ERROR");
        case LookupStatus::Found:
            break;
    }
    if (const std::string problem = AccountRules::PasswordProblem(newPassword); !problem.empty()) {
        return ReplyText::Message(problem);
    }
    // Anyone who knows a user id can ask; a short pause between requests keeps the owner's
    // mailbox from being flooded.
    const std::int64_t now = context_.clock.Now();
    // The pause runs from the stored request time. A time in the future (negative difference) does
    // not block, so a clock set back cannot hold the owner off. With a request at 1000, a pause of
    // 300 and now at 1100, the request is refused.
    const auto pending = context_.database.PasswordResetRequested(*userId);
    if (pending.status == LookupStatus::Failed) {
        return ReplyText::Status("500 RP ERROR");
    }
    if (pending.Found() && now - pending.value >= 0 && now - pending.value < kResetMailInterval) {
        return ReplyText::Message(
            "A new password was asked for a few minutes ago; please confirm the e-mail sent "
            "then, or try again later.");
    }
    // Only the hash, the code's digest and the password sealed with the code are stored. The plain
    // code travels only in the mailed link.
    const auto passwordHash = context_.hasher.Hash(newPassword);
    const auto code = RandomToken::Hex(kCodeBytes);
    // The digest and the seal are only attempted when a code was made. Any missing piece ends in
    // the same error reply.
    const auto codeDigest = code ? PasswordSeal::CodeDigest(*code) : std::nullopt;
    const auto sealed = code ? PasswordSeal::Seal(*code, newPassword) : std::nullopt;
    if (!passwordHash || !codeDigest || !sealed ||
        !context_.database.StorePasswordReset(*userId, *codeDigest, *passwordHash, *sealed, now)) {
        return ReplyText::Status("500 RP ERROR");
    }
    if (!context_.mail.Send(
            account.value.email, "Confirm your new Kestrovin password",
            ConfirmationMail(account.value, newPassword,
                             context_.settings.publicUrl + "/confirm-password/" + *code))) {
        // Without its message the reset cannot be confirmed: the owner may ask again at once.
        context_.database.WithdrawPasswordReset(*userId, *codeDigest);
        return ReplyText::Status("500 RP ERROR");
    }
    return ReplyText::Status("100 OK");
}

ActionReply MaintenanceActions::KeyboardImage(const DecodedForm& form) {
    const auto userId = NumberText::ParseInteger(form.Find("userid").value_or(""));
    if (!userId) {
        return ReplyText::BadRequest("userid must be a number");
    }
    const auto login = CredentialCheck::ById(context_, form.ClientAddress(), *userId,
                                             form.Find("password").value_or(""),
                                             form.Find("computer").value_or(""));
    if (login.status != CredentialCheck::Status::Passed) {
        return CredentialCheck::FailureReply(login.status, ReplyText::ServerError());
    }
    // The random hex name plus ".svg" is both the stored key and the payload returned to the
    // client.
    const auto random = RandomToken::Hex(kImageNameBytes);
    if (!random) {
        return ReplyText::ServerError();
    }
    const std::string name = *random + ".svg";
    // The store prunes the account down to kImagesPerAccount images in the same step (see
    // StoreKeyboardImage).
    if (!context_.database.StoreKeyboardImage(name, *userId, login.computer.computerId,
                                              form.Find("xml").value_or(""), context_.clock.Now(),
                                              kImagesPerAccount)) {
        return ReplyText::ServerError();
    }
    return ReplyText::WithPayload("100 OK", name);
}

// Answers with the configured newest version as the status line, without reading the form or
// checking credentials.
ActionReply MaintenanceActions::CheckVersion(const DecodedForm&) {
    return ReplyText::Status(context_.settings.newestVersion);
}
