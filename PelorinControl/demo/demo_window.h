// The demo window: one image button per state, each with a short label.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

namespace PelorinControl {
class PLImageButton;
}

namespace demo {

class DemoWindow : public QWidget {
    Q_OBJECT

public:
    explicit DemoWindow(QWidget* parent = nullptr);

private:
    // Places a button in a fixed-size cell of the grid with its label.
    void addCell(int row, int column, PelorinControl::PLImageButton* button, const QString& label);

    QGridLayout* grid_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace demo
