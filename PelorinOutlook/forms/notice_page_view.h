// NoticePageView: the text browser of the notice window. The page comes from
// the product's server, so it is outside input: whatever it names (images,
// style sheets, backgrounds) is never read from this machine, where a path
// could be a device that never ends or a pipe that never answers. Such
// resources are not fetched at all: images show as nothing, style sheets as
// empty. Only the page's own text and inline styles are shown.
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

class NoticePageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit NoticePageView(QWidget* parent = nullptr);

    // Never empty (an empty answer would make the document read the name as
    // a local file): an image is a blank picture, anything else empty text.
    QVariant loadResource(int type, const QUrl& name) override;

    // True for the link kinds the user's browser or mail program may open:
    // http and https with a host, mailto with an address.
    static bool IsOpenableLink(const QUrl& link);
};
