// The two value labels that the batch run's start and progress windows share:
// the current filter grade and the line that says which filters are in use.
#pragma once

#include <QString>
#include <cstdint>

class QLabel;

namespace forms {

// "하위등급" ... "최고등급" for the grades 0 to 3; empty for any other.
QString GradeText(int16_t grade);
// The filters in use, or "필터링 기능 사용 안함" when filtering is off.
QString UseFilterText();
// Fills lbGrade and lbUseFilter from the settings; the second is red while
// filtering is off.
void CheckUseFilter(QLabel* lbGrade, QLabel* lbUseFilter);

}  // namespace forms
