// The preview pane: subject, sender, received time, attachments and the
// body (HTML when the mail has it, plain text otherwise).
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QTextBrowser;

namespace mailclient::model {
class Item;
}

namespace mailclient::app {

class MessagePreview : public QWidget {
    Q_OBJECT
public:
    explicit MessagePreview(QWidget* parent = nullptr);
    void showItem(const std::shared_ptr<model::Item>& item);
    void clearItem();

    QString subjectText() const;
    QString senderText() const;
    QString receivedText() const;
    QString bodyText() const;
    QString attachmentsText() const;

private:
    // The mail's page or text, of a huge one its start.
    void showBody(const model::Item& item);
    // The body's page: the mail's colours, black on white for what it leaves unset.
    void setPageColours(const QColor& text, const QColor& background);

    QLabel* subject_;
    QLabel* sender_;
    QLabel* received_;
    QLabel* attachments_;
    QTextBrowser* body_;
};

}  // namespace mailclient::app
