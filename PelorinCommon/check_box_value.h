// DataModule's check-box helpers. A check box's Value is 0 (clear), 1 (ticked)
// or 2 (grayed); only 1 counts as ticked.
#pragma once

#include <cstdint>

class QCheckBox;

namespace DataModule {

// Value := 1 when `flag` is true (any non-zero Boolean), else 0.
void SetCheckValue(QCheckBox* box, int16_t flag);
// True (-1) when the box's Value is 1; a grayed box reads false.
int16_t GetCheckValue(const QCheckBox* box);

// The Value of a box: Qt's partially checked state stands for the grayed 2.
int CheckBoxValue(const QCheckBox* box);

}  // namespace DataModule
