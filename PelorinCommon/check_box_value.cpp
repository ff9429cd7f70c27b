/*
 * Maps check boxes to and from VB-style values: any non-zero flag ticks the box, the state reads
 * as 0, 1 or 2, and only 1 gives vb True.
 */
#include "PelorinCommon/check_box_value.h"

#include <QCheckBox>

#include "platform/vb/vb.h"

namespace DataModule {

void SetCheckValue(QCheckBox* box, int16_t flag) {
    box->setCheckState(flag != vb::False ? Qt::Checked : Qt::Unchecked);
}

int CheckBoxValue(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

int16_t GetCheckValue(const QCheckBox* box) {
    return vb::fromBool(CheckBoxValue(box) == 1);
}

}  // namespace DataModule
