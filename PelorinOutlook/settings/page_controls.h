// Check boxes bound to Boolean settings: ticked (1) for True, cleared (0)
// for False; only the ticked state counts as True, the grey one does not.
#pragma once

#include <QCheckBox>

#include "platform/vb/vb.h"

namespace settings {

inline void SetBox(QCheckBox* box, int16_t setting) {
    box->setCheckState(setting != vb::False ? Qt::Checked : Qt::Unchecked);
}

inline int16_t BoxValue(const QCheckBox* box) {
    return box->checkState() == Qt::Checked ? vb::True : vb::False;
}

}  // namespace settings
