// Feeds arbitrary rule-list files ("filter.dat", "online.dat") to the rule
// store: what it reads is written back and read again, and must come back
// the same.
#include <tuple>
#include <vector>

#include "PelorinCommon/fuzz/fuzz_list_files.h"
#include "PelorinCommon/pelorin_filter.h"
#include "platform/gui/message_box_service.h"

namespace {

using Rule = std::tuple<int32_t, uint8_t, uint8_t, QString, QString, uint8_t, QString, QString,
                        uint8_t, uint8_t, QString, QString, int16_t, int16_t, int16_t, int32_t>;

std::vector<Rule> rules(PelorinFilter& store) {
    std::vector<Rule> out;
    store.MoveFirst();
    while (store.GetNextData())
        out.emplace_back(store.Filter_Index(), store.Filter_Filter(), store.Filter_Grade(),
                         store.Filter_Property(), store.Filter_Word(), store.Filter_Condition(),
                         store.Filter_Property2(), store.Filter_Word2(), store.Filter_Condition2(),
                         store.Filter_Process(), store.Filter_Folder(), store.Filter_Comment(),
                         store.Filter_Flag(), store.Filter_Use(), store.Filter_Expand(),
                         store.Filter_Count());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gui::ScriptedMessageBoxes boxes;  // a failure's box is answered, not shown
    const QString path = fuzzlists::writeInput(QStringLiteral("filter.dat"), data, size);
    PelorinFilter first;
    first.InitPelorinFilter(path);
    first.LoadFilterFile();
    const std::vector<Rule> read = rules(first);
    first.SaveFilterFile();
    PelorinFilter second;
    second.InitPelorinFilter(path);
    second.LoadFilterFile();
    if (rules(second) != read) __builtin_trap();
    return 0;
}
