#include "platform/MailClient.h"

namespace {

// No mail program is wired in on this desktop yet, so there is no folder to
// show and every request reports that.
class AbsentMailClient : public MailClient
{
public:
    bool displayDefaultFolder(DefaultFolder) override { return false; }
};

MailClient *replacementClient = nullptr;

} // namespace

MailClient &MailClient::instance()
{
    static AbsentMailClient desktop;
    return replacementClient ? *replacementClient : desktop;
}

void MailClient::setInstance(MailClient *replacement)
{
    replacementClient = replacement;
}
