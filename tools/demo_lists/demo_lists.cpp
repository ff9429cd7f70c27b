// pelorin-demo-lists APP_DIR: writes the friend and spammer list "email.dat"
// and the private rules "filter.dat" that fit the demo mailbox's mails, so
// that the first start of the demo shows the filter at work: the colleagues
// and partners of the demo are friends, the casino is a spammer, the
// advertisements are blocked by the "(광고)" mark that the law asks Korean
// advertising mail to carry in its subject, and the phishing mail by its
// subject; the build notices pass by their sender's domain. A list file that
// exists already is left as it is: the user's own lists are never replaced.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "PelorinCommon/pelorin_email.h"
#include "PelorinCommon/pelorin_filter.h"
#include "platform/vb/vb.h"

namespace {

constexpr uint8_t kFriend = 1;
constexpr uint8_t kSpammer = 0;
constexpr uint8_t kBlock = 0;
constexpr uint8_t kPass = 1;
constexpr uint8_t kContains = 1;
const QString kSubject = QStringLiteral("8");
const QString kSenderDomain = QStringLiteral("3");

struct Address {
    const char* email;
    uint8_t flag;
};

struct Rule {
    uint8_t kind;
    QString property;
    const char* word;
};

bool writeEmailList(const QString& file) {
    const Address addresses[] = {
        {"seoyeon.kim@hanbit.example", kFriend}, {"junho.park@daol.example", kFriend},
        {"minsu.jung@hanbit.example", kFriend},  {"emily.carter@northwind.example", kFriend},
        {"yujin.choi@daol.example", kFriend},    {"vip@royal-casino.example", kSpammer},
    };
    PelorinEmail list;
    list.InitPelorinEmail(file);
    for (const Address& address : addresses)
        list.AddEmailData(QString::fromUtf8(address.email), address.flag, 0);
    list.SaveEmailFile();
    return QFileInfo::exists(file);
}

bool writeRuleList(const QString& file) {
    const Rule rules[] = {
        {kBlock, kSubject, "(광고)"},
        {kBlock, kSubject, "verify your account"},
        {kPass, kSenderDomain, "codehub.example"},
    };
    PelorinFilter list;
    list.InitPelorinFilter(file);
    for (const Rule& rule : rules)
        list.AddFilterData(rule.kind, 0, rule.property, QString::fromUtf8(rule.word), kContains, {},
                           {}, 0, 0, {}, {}, vb::False, vb::True, vb::False, 0);
    list.SaveFilterFile();
    return QFileInfo::exists(file);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelorin-demo-lists APP_DIR\n");
        return 2;
    }
    const QDir appDir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(appDir.path())) {
        std::fprintf(stderr, "pelorin-demo-lists: cannot make %s\n", argv[1]);
        return 1;
    }
    const QString email = appDir.filePath(QStringLiteral("email.dat"));
    const QString filter = appDir.filePath(QStringLiteral("filter.dat"));
    bool written = true;
    if (!QFileInfo::exists(email)) written = writeEmailList(email) && written;
    if (!QFileInfo::exists(filter)) written = writeRuleList(filter) && written;
    if (!written) {
        std::fprintf(stderr, "pelorin-demo-lists: could not write the lists in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
