/*
 * A text browser that never follows links itself and answers every resource request without
 * reading anything; its caller decides which links to open through IsOpenableLink.
 */
#include "PelorinOutlook/forms/notice_page_view.h"

#include <QImage>
#include <QTextDocument>

NoticePageView::NoticePageView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Empty search paths keep relative names from resolving against any folder.
    setSearchPaths({});
}

QVariant NoticePageView::loadResource(int type, const QUrl& /*name*/) {
    if (type == QTextDocument::ImageResource) {
        // A real picture: for a null one the image handler loads the name itself.
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QString();
}

bool NoticePageView::IsOpenableLink(const QUrl& link) {
    if (!link.isValid()) return false;
    const QString scheme = link.scheme().toLower();
    // The scheme is lowercased, so "HTTPS" also passes, but an http URL without a host fails.
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return !link.host().isEmpty();
    if (scheme == QLatin1String("mailto")) return !link.path().isEmpty();
    return false;
}
