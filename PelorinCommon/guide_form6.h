// Setup guide, page 6 ("펠로린 가이드 - 스팸 폴더 관리"): one spam folder or
// one per kind, where the spam folders are made, and how often they are
// emptied. Its "완료" ends the guide.
#pragma once

#include <memory>

#include "PelorinCommon/guide_page.h"

namespace Ui {
class GuideForm6;
}
class QComboBox;
class QRadioButton;

class GuideForm6 : public GuidePage {
    Q_OBJECT
public:
    explicit GuideForm6(QWidget* parent = nullptr);
    ~GuideForm6() override;

    int ShowGuide();
    QRadioButton* optFolderManage(int Index) const;
    QRadioButton* optFolderLevel(int Index) const;
    QComboBox* cbFolderTerm() const;

protected:
    void storeControls() override;

private:
    void fillTerms();

    std::unique_ptr<Ui::GuideForm6> ui;
};
