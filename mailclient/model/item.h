// Any item of a folder, seen through late binding: every member a kind of
// item lacks raises error 438, so code that reads by name can test any item.
#pragma once

#include "mailclient/model/model_object.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mailclient::model {

class Attachments;
class MAPIFolder;
class Session;
class UserProperties;

// SaveAs formats.
enum SaveAsType : int { olTXT = 0, olRTF = 1, olTemplate = 2, olMSG = 3, olHTML = 5 };

// Marks set in the same step as a move (Item::MoveMarked); what is not set
// stays as it is.
struct ItemMarks {
    std::optional<QString> mileage;
    std::optional<bool> unread;
    std::vector<std::pair<QString, QString>> textProperties;  // user properties: name, text
};

class Item : public ModelObject, public std::enable_shared_from_this<Item> {
    Q_OBJECT
public:
    Item(std::shared_ptr<Session> session, std::string entryId);

    QString EntryID() const { return QString::fromStdString(entryId_); }
    std::shared_ptr<MAPIFolder> Parent() const;
    QString Mileage() const;
    void setMileage(const QString& mileage);
    bool UnRead() const;
    void setUnRead(bool unread);
    std::shared_ptr<model::UserProperties> UserProperties();
    // Moves the item and returns it (the same object, now in `folder`).
    std::shared_ptr<Item> Move(const std::shared_ptr<MAPIFolder>& folder);
    // Moves the item into `folder` (or leaves it there when it lies there)
    // and sets the marks in one step of the store: whatever ends the program,
    // the item is either where it was without the marks, or in `folder` with
    // all of them. Not inside a StoreWriteGroup.
    std::shared_ptr<Item> MoveMarked(const std::shared_ptr<MAPIFolder>& folder,
                                     const ItemMarks& marks);
    // One item's step of MoveMarkedTogether; no folder marks the item where
    // it lies.
    struct MarkedMove {
        std::shared_ptr<Item> item;
        std::shared_ptr<MAPIFolder> folder;
        ItemMarks marks;
    };
    // MoveMarked for many items of one session, with two commits of the store
    // for all of them. Per step: nothing when it succeeded, else the error
    // that left its item as it was. A failure of the store as a whole raises
    // and leaves each item as MoveMarked would.
    static std::vector<std::exception_ptr> MoveMarkedTogether(const std::vector<MarkedMove>& moves);
    // Deletes the item for good.
    void Delete();

    virtual QString Subject() const { raiseUnsupported("Subject"); }
    virtual void setSubject(const QString&) { raiseUnsupported("Subject"); }
    virtual QString Body() const { raiseUnsupported("Body"); }
    virtual void setBody(const QString&) { raiseUnsupported("Body"); }
    virtual QString HTMLBody() const { raiseUnsupported("HTMLBody"); }
    virtual void setHTMLBody(const QString&) { raiseUnsupported("HTMLBody"); }
    virtual int32_t Size() const { raiseUnsupported("Size"); }
    virtual int Importance() const { raiseUnsupported("Importance"); }
    virtual bool ReadReceiptRequested() const { raiseUnsupported("ReadReceiptRequested"); }
    virtual QDateTime ReceivedTime() const { raiseUnsupported("ReceivedTime"); }
    virtual QString SenderName() const { raiseUnsupported("SenderName"); }
    virtual QString SenderEmailAddress() const { raiseUnsupported("SenderEmailAddress"); }
    virtual std::shared_ptr<model::Attachments> Attachments() { raiseUnsupported("Attachments"); }
    virtual void Save() { raiseUnsupported("Save"); }
    virtual void SaveAs(const QString&, int = olMSG) { raiseUnsupported("SaveAs"); }
    virtual void Display() { raiseUnsupported("Display"); }
    virtual QString FullName() const { raiseUnsupported("FullName"); }
    virtual QString Email1Address() const { raiseUnsupported("Email1Address"); }
    virtual QString Email2Address() const { raiseUnsupported("Email2Address"); }
    virtual QString Email3Address() const { raiseUnsupported("Email3Address"); }

    const std::string& entryId() const { return entryId_; }
    Session& session() const { return *session_; }

protected:
    [[noreturn]] static void raiseUnsupported(const char* member);
    std::shared_ptr<Session> session_;
    std::string entryId_;
};

}  // namespace mailclient::model
