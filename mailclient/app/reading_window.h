// The window a mail opens in when it is displayed (the model's Display, an
// inspector): subject, sender, date, attachments and body, and a close
// button. One window per inspector; closing either closes the other.
#pragma once

#include <QWidget>
#include <memory>

namespace mailclient::model {
class Inspector;
}

namespace mailclient::app {

class MessagePreview;

class ReadingWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReadingWindow(std::shared_ptr<model::Inspector> inspector, QWidget* parent = nullptr);
    ~ReadingWindow() override;

    std::shared_ptr<model::Inspector> inspector() const { return inspector_; }
    MessagePreview* preview() const { return preview_; }

Q_SIGNALS:
    void windowClosed(mailclient::app::ReadingWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<model::Inspector> inspector_;
    MessagePreview* preview_;
    bool closing_ = false;
};

}  // namespace mailclient::app
