/*
 * Renders SVG resources into square transparent images, and builds icons from them; drawnIcon
 * calls drawnImage once per size.
 */
#include "DrawnIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QImage drawnImage(const QString& resource, int size)
{
    QSvgRenderer drawing(resource);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so without this fill the areas the drawing leaves
    // bare would show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawing.render(&painter);
    return image;
}

QIcon drawnIcon(const QString& resource)
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addPixmap(QPixmap::fromImage(drawnImage(resource, size)));
    return icon;
}
