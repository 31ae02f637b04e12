#pragma once

#include <QString>

// A failure as the browser window reports it: a number and a description.
struct Failure
{
    int number = 0;
    QString description;
};

// The text of the browser's error box: the caller's text, a line break, the
// failure's number, five spaces and its description.
QString errorReportText(const QString &message, const Failure &failure);
