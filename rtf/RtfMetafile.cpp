/*
 * Copies a metafile record into custom properties of an image's text format and reads it back, so
 * the record travels with the image through the document. store writes every field, and from
 * rebuilds a record only when the data property holds a byte array. Any other image format gives
 * nullopt.
 */
#include "rtf/RtfMetafile.h"

#include <QTextImageFormat>

namespace {

// Property numbers past UserProperty that no other code of the program uses.
enum Property {
    // The other properties follow this base one apart, in the order listed.
    DataProperty = QTextFormat::UserProperty + 0x4D46,
    KindProperty,
    MappingModeProperty,
    WidthProperty,
    HeightProperty,
    GoalWidthProperty,
    GoalHeightProperty,
    ScaleXProperty,
    ScaleYProperty,
};

} // namespace

void RtfMetafile::store(QTextImageFormat &format) const
{
    format.setProperty(DataProperty, data);
    // The kind is stored as 1 for EMF and 0 for WMF; from reads any value but 1 as WMF.
    format.setProperty(KindProperty, kind == Kind::Emf ? 1 : 0);
    format.setProperty(MappingModeProperty, mappingMode);
    format.setProperty(WidthProperty, width);
    format.setProperty(HeightProperty, height);
    format.setProperty(GoalWidthProperty, goalWidth);
    format.setProperty(GoalHeightProperty, goalHeight);
    format.setProperty(ScaleXProperty, scaleX);
    format.setProperty(ScaleYProperty, scaleY);
}

std::optional<RtfMetafile> RtfMetafile::from(const QTextImageFormat &format)
{
    const QVariant bytes = format.property(DataProperty);
    // A format without the data property holds an invalid variant here, so an ordinary image
    // yields no record.
    if (bytes.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    RtfMetafile metafile;
    metafile.data = bytes.toByteArray();
    metafile.kind = format.intProperty(KindProperty) == 1 ? Kind::Emf : Kind::Wmf;
    metafile.mappingMode = format.intProperty(MappingModeProperty);
    metafile.width = format.intProperty(WidthProperty);
    metafile.height = format.intProperty(HeightProperty);
    metafile.goalWidth = format.intProperty(GoalWidthProperty);
    metafile.goalHeight = format.intProperty(GoalHeightProperty);
    metafile.scaleX = format.intProperty(ScaleXProperty);
    metafile.scaleY = format.intProperty(ScaleYProperty);
    return metafile;
}
