/*
 * Builds the error box text; message "M" with failure 5, "D" gives "M\r\n5     D".
 */
#include "browser/ErrorReport.h"

QString errorReportText(const QString &message, const Failure &failure)
{
    return message + QLatin1String("\r\n") + QString::number(failure.number) + QLatin1String("     ")
           + failure.description;
}
