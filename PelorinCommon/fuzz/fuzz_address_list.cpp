// Feeds arbitrary address-list files ("email.dat", "black.dat") to the list
// store: what it reads is written back and read again, and must come back
// the same.
#include <tuple>
#include <vector>

#include "PelorinCommon/fuzz/fuzz_list_files.h"
#include "PelorinCommon/pelorin_email.h"
#include "platform/gui/message_box_service.h"

namespace {

using Entry = std::tuple<int32_t, uint8_t, QString, int32_t>;

std::vector<Entry> entries(PelorinEmail& store) {
    std::vector<Entry> out;
    store.MoveFirst();
    while (store.GetNextData())
        out.emplace_back(store.Filter_Index(), store.Filter_Flag(), store.Filter_Email(),
                         store.Filter_Count());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gui::ScriptedMessageBoxes boxes;  // a failure's box is answered, not shown
    const QString path = fuzzlists::writeInput(QStringLiteral("email.dat"), data, size);
    PelorinEmail first;
    first.InitPelorinEmail(path);
    first.LoadEmailFile();
    const std::vector<Entry> read = entries(first);
    first.SaveEmailFile();
    PelorinEmail second;
    second.InitPelorinEmail(path);
    second.LoadEmailFile();
    if (entries(second) != read) __builtin_trap();
    return 0;
}
