/*
 * Builds, once per process, the mailbox the engine benchmarks share: a temporary folder, a profile
 * whose Inbox holds the corpus, and two loads of lists and rules whose files sit in that folder.
 * mailbox() does all of this on its first call and leaves the synthetic load published in the
 * engine's globals. spamFolders() later adds the four spam folders beside the Inbox,
 * useSpamFolders() points the engine's spam-folder globals at them or clears them, and putBack()
 * empties them back into the Inbox so the next run starts from the same mailbox.
 */
#include "bench/engine/engine_mailbox.h"

#include <cstdlib>
#include <random>

#include "PelorinOutlook/engine/code_tables.h"
#include "PelorinOutlook/engine/filter_lists.h"
#include "PelorinOutlook/engine/spam_folders.h"
#include "mailclient/model/application.h"
#include "mailclient/model/folders.h"
#include "mailclient/model/item.h"
#include "mailclient/model/items.h"
#include "mailclient/model/mapi_folder.h"
#include "mailclient/model/name_space.h"
#include "mailclient/model/session.h"
#include "mailclient/model/store/profile.h"

namespace benchengine {

namespace fs = std::filesystem;
namespace model = mailclient::model;
namespace store = mailclient::store;
using namespace engine;

// The function-local static runs the lambda once, so every call returns the same folder. The
// random number in the name keeps two runs at the same time from sharing a folder.
fs::path root() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() /
                     ("pelorin-engine-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

namespace {

// 1,000 address entries: 600 user entries (friends and spammers, addresses,
// domains and "address, name" pairs) and 400 online black-list entries.
void fillAddressLists(Lists& box) {
    for (int i = 0; i < 300; ++i)
        box.emails.AddEmailData(QString("friend%1@company%2.example").arg(i).arg(i % 37),
                                FriendEntry, 0);
    for (int i = 0; i < 200; ++i)
        box.emails.AddEmailData(QString("spammer%1@bulk%2.example").arg(i).arg(i % 23),
                                SpammerEntry, 0);
    for (int i = 0; i < 80; ++i)
        box.emails.AddEmailData(QString("@spamdomain%1.example").arg(i), SpammerEntry, 0);
    for (int i = 0; i < 20; ++i)
        box.emails.AddEmailData(QString("old%1@mail.example, Name %1").arg(i), FriendEntry, 0);
    // A nonzero i % 4 gives an address, so i = 0, 4, 8 and so on give "@domain" entries: 100
    // domains and 300 addresses.
    for (int i = 0; i < 400; ++i)
        box.black.AddEmailData(i % 4 ? QString("bulk%1@blacklisted.example").arg(i)
                                     : QString("@black%1.example").arg(i),
                               SpammerEntry, 0);
}

// 200 rules: 120 user rules (100 block, 20 pass) and 80 online rules.
void fillRules(Lists& box) {
    // Only kind, grade, property, word and condition vary between rules; every other argument is
    // the same for all of them.
    auto add = [](PelorinFilter& list, uint8_t kind, uint8_t grade, const QString& property,
                  uint8_t condition, const QString& word) {
        list.AddFilterData(kind, grade, property, word, condition, {}, {}, 0, 0, {}, {}, vb::False,
                           vb::True, vb::False, 0);
    };
    const char* words[] = {"viagra",       "mortgage",     "casino",         "weight loss",
                           "free offer",   "lowest price", "click here",     "unsubscribe now",
                           "winner",       "credit card",  "adult",          "xxx",
                           "limited time", "make money",   "work from home", "cheap",
                           "refinance",    "pharmacy",     "rolex",          "lottery"};
    // The words repeat with i % 20. From i = 20 on, " today" is appended, so the 40 rules are 20
    // distinct pairs such as "viagra" and "viagra today".
    for (int i = 0; i < 40; ++i)
        add(box.rules, BlockRule, 0, "8", CondContains,
            words[i % 20] + QString(i >= 20 ? " today" : ""));
    for (int i = 0; i < 20; ++i)
        add(box.rules, BlockRule, 0, "9,8", CondContains, QString(words[i]) + " deal");
    for (int i = 0; i < 10; ++i)
        add(box.rules, BlockRule, 0, "2", CondContains, QString("@bulkmailer%1.example").arg(i));
    for (int i = 0; i < 10; ++i)
        add(box.rules, BlockRule, 0, "4", CondContains, QString("[192.0.2.%1]").arg(i));
    for (int i = 0; i < 5; ++i)
        add(box.rules, BlockRule, 0, "10", CondContains, QString("X-Mailer: Bulk%1").arg(i));
    for (int i = 0; i < 5; ++i)
        add(box.rules, BlockRule, 0, "24", CondContains, QString("spamhost%1.example").arg(i));
    add(box.rules, BlockRule, 0, "11", CondAtLeast, "2000000");
    add(box.rules, BlockRule, 0, "14", CondContains, ".scr");
    add(box.rules, BlockRule, 0, "17", CondContains, "@list-bulk.example");
    add(box.rules, BlockRule, 0, "19", CondAtLeast, "50");
    for (int i = 0; i < 6; ++i)
        add(box.rules, BlockRule, 0, "8", CondRegex, QString("^\\[ADV%1\\] [0-9]+").arg(i));
    // The properties alternate with i, giving 10 pass rules on "2" (odd i) and 10 on "8" (even i).
    for (int i = 0; i < 20; ++i)
        add(box.rules, PassRule, 0, i % 2 ? "2" : "8", CondContains, QString("trusted%1").arg(i));
    // The grade cycles through i % 3, so 0, 1 and 2 each appear on 13 or 14 of these 40 rules.
    for (int i = 0; i < 40; ++i)
        add(box.online, BlockRule, uint8_t(i % 3), "8", CondContains,
            QString(words[i % 20]) + " online");
    for (int i = 0; i < 20; ++i)
        add(box.online, BlockRule, 0, "8", CondRegex, QString("%1[0-9]{3}!").arg(words[i]));
    for (int i = 0; i < 10; ++i)
        add(box.online, BlockRule, 1, "24", CondContains, QString("badlink%1.example").arg(i));
    for (int i = 0; i < 10; ++i)
        add(box.online, BlockRule, 1, "9", CondContains, QString("%1 online body").arg(words[i]));
}

// Entries are added in the mix's order, with the same fixed trailing arguments that fillRules
// uses.
void fillFromMix(Lists& lists, const ListMix& mix) {
    for (const AddressEntry& e : mix.user) lists.emails.AddEmailData(e.text, e.flag, 0);
    for (const AddressEntry& e : mix.black) lists.black.AddEmailData(e.text, e.flag, 0);
    auto add = [](PelorinFilter& list, const RuleEntry& r) {
        list.AddFilterData(r.kind, r.grade, r.property, r.word, r.condition, {}, {}, 0, 0, {}, {},
                           vb::False, vb::True, vb::False, 0);
    };
    for (const RuleEntry& r : mix.rules) add(lists.rules, r);
    for (const RuleEntry& r : mix.online) add(lists.online, r);
}

// The lists live in files of the benchmarks' folder, as the user's do: the
// hit counters a run of verdicts counts are saved to them now and then.
void initLists(Lists& lists, const std::string& name) {
    // For the synthetic load, file("email") gives root()/"synthetic-email.dat", so each load keeps
    // its four lists in separate files.
    auto file = [&](const char* kind) {
        return QString::fromStdString((root() / (name + "-" + kind + ".dat")).string());
    };
    lists.emails.InitPelorinEmail(file("email"));
    lists.black.InitPelorinEmail(file("black"));
    lists.rules.InitPelorinFilter(file("filter"));
    lists.online.InitPelorinFilter(file("online"));
}

}  // namespace

// Only pointers are stored in the engine's globals, so this Lists must outlive the checks that
// read them; the function-static Mailbox does.
void Lists::publish() {
    UserEmailList = &emails;
    OnlineBlackList = &black;
    UserFilterList = &rules;
    OnlineFilterList = &online;
}

Mailbox& mailbox() {
    static Mailbox b;
    static bool ready = false;
    // The flag is set before the setup, so the setup body runs at most once.
    if (!ready) {
        ready = true;
        fs::path dir = root() / "profile";
        store::createDefaultProfile(dir, store::kDefaultStoreName);
        // The third argument of 1 overwrites any existing value, so the variable names this run's
        // profile folder.
        setenv("PELORIN_MAIL_PROFILE", dir.c_str(), 1);
        b.app = model::Application::create(dir);
        auto ns = b.app->GetNamespace("MAPI");
        auto inbox = ns->GetDefaultFolder(model::olFolderInbox);
        const std::vector<CorpusMail> mails = readCorpus();
        for (const CorpusMail& m : mails) {
            // The mails are added to the Inbox in corpus order, so entryIds[i] is mails[i].
            auto info = b.app->session().profile().addMessage(inbox->entryId(), m.text, false);
            b.entryIds.push_back(QString::fromStdString(info.entryId));
        }
        b.nameSpace = ns;
        // The engine reaches the mailbox through this global, so it must be set before any check
        // runs.
        OutlookNameSpace = ns;
        initLists(b.synthetic, "synthetic");
        fillAddressLists(b.synthetic);
        fillRules(b.synthetic);
        b.mix = corpusMix(mails);
        initLists(b.corpus, "corpus");
        fillFromMix(b.corpus, b.mix);
        // This runs last, so the synthetic load is what the check reads until something calls
        // corpus.publish().
        b.synthetic.publish();
    }
    return b;
}

SpamFolders& spamFolders() {
    // The lambda runs on the first call only. It calls mailbox() first, so the profile exists
    // before any folder is added.
    static SpamFolders made = [] {
        auto inbox = mailbox().nameSpace->GetDefaultFolder(model::olFolderInbox);
        // The Inbox's parent is the store's top folder, so the spam folders become siblings of the
        // Inbox.
        auto top = std::dynamic_pointer_cast<model::MAPIFolder>(inbox->Parent());
        SpamFolders f;
        // The order of the indices here is the order useSpamFolders assigns them: default,
        // advertising, adult, virus.
        f.folders[0] = top->Folders()->Add(kDefaultSpamFolderName);
        f.folders[1] = top->Folders()->Add(kAdvSpamFolderName);
        f.folders[2] = top->Folders()->Add(kAdultSpamFolderName);
        f.folders[3] = top->Folders()->Add(kVirusSpamFolderName);
        return f;
    }();
    return made;
}

void useSpamFolders(const SpamFolders* f) {
    // A null argument clears all four globals at once.
    DefaultSpamFolder = f ? f->folders[0] : nullptr;
    AdvSpamFolder = f ? f->folders[1] : nullptr;
    AdultSpamFolder = f ? f->folders[2] : nullptr;
    VirusSpamFolder = f ? f->folders[3] : nullptr;
}

int putBack(const SpamFolders& f) {
    auto inbox = mailbox().nameSpace->GetDefaultFolder(model::olFolderInbox);
    int moved = 0;
    for (const auto& folder : f.folders) {
        auto items = folder->Items();
        // Items are numbered from 1 and each Move takes an item out of the folder, so the loop
        // counts down. With 3 items it moves item 3, then 2, then 1, and each index is still valid
        // when its turn comes.
        for (int i = items->Count(); i >= 1; --i, ++moved) items->Item(i)->Move(inbox);
    }
    return moved;
}

}  // namespace benchengine
