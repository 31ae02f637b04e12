#pragma once

#include <QString>

// What a page view has to say in the status bar: the address of the link
// under the pointer, else how far the page has loaded, else nothing.
class PageStatus
{
public:
    void hoverLink(const QString &address) { m_link = address; }
    void startLoading() { m_progress = 0; }
    void showProgress(int percent) { m_progress = percent; }
    void finishLoading() { m_progress = NotLoading; }

    QString text() const;

private:
    static constexpr int NotLoading = -1;

    QString m_link;
    int m_progress = NotLoading;
};
