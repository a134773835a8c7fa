#include "Images.h"

#include "DemoCatalog.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace Demo {

// Identifies a picture in both the cache and the pending list. A new field that changes the
// drawing must be added here, or different pictures would share one entry.
QByteArray ImageSpec::key() const
{
    return QByteArray::number(int(shape)) + '|' + QByteArray::number(width) + '|' + QByteArray::number(colourSeed) + '|'
        + title.toUtf8() + '|' + subtitle.toUtf8() + (png ? "|p" : "|j");
}

ImageService::ImageService(QObject *parent)
    : QObject(parent)
{
    // Costs are given in bytes on insertion, so this caps the encoded pictures at 64 MiB.
    m_cache.setMaxCost(64 * 1024 * 1024);
}

// "w342" gives 342, while "w343" gives 0 because it is not in the list. The combined
// width-and-height name is matched first, since its tail would fail the number conversion.
int ImageService::widthForSize(QStringView size, ImageSpec::Shape shape)
{
    if (size == u"original")
        return shape == ImageSpec::Shape::Poster ? 780 : 1280;
    if (size == u"w600_and_h900_bestv2")
        return 600;
    if (size.size() < 2 || size[0] != u'w')
        return 0;
    bool ok = false;
    const int w = size.mid(1).toInt(&ok);
    static const int allowed[] = {45, 92, 154, 185, 300, 342, 500, 780, 1280};
    if (!ok || std::find(std::begin(allowed), std::end(allowed), w) == std::end(allowed))
        return 0;
    return w;
}

// On a cache hit, done runs before this call returns; otherwise it runs later, from the finished
// handler. Callers have to cope with both.
void ImageService::get(const ImageSpec &spec, QObject *context, std::function<void(QByteArray)> done)
{
    const QByteArray key = spec.key();
    if (const QByteArray *hit = m_cache.object(key)) {
        done(*hit);
        return;
    }
    // If the context is destroyed while the picture is drawn, its callback is skipped but the
    // picture is still cached. A null context counts as destroyed.
    QPointer<QObject> guard(context);
    auto callback = [guard, done = std::move(done)](QByteArray bytes) {
        if (guard)
            done(std::move(bytes));
    };
    // An entry here means a worker is already drawing this picture, so later requests wait for it
    // instead of drawing it again.
    auto it = m_pending.find(key);
    if (it != m_pending.end()) {
        it->append(std::move(callback));
        return;
    }
    m_pending.insert(key, {std::move(callback)});
    auto *watcher = new QFutureWatcher<QByteArray>(this);
    // Connected before setFuture so that a quick result cannot be missed.
    connect(watcher, &QFutureWatcher<QByteArray>::finished, this, [this, watcher, key] {
        const QByteArray bytes = watcher->result();
        watcher->deleteLater();
        // The cache owns the new copy and may drop it at once if it is too large, which is why the
        // callbacks get the local bytes.
        m_cache.insert(key, new QByteArray(bytes), int(qMin<qsizetype>(bytes.size(), 1 << 30)));
        // The list is taken out before the callbacks run, so one that calls get() again does not
        // alter the list being walked.
        const auto waiting = m_pending.take(key);
        for (const auto &fn : waiting)
            fn(bytes);
    });
    watcher->setFuture(QtConcurrent::run([spec] { return render(spec); }));
}

namespace {

// The salt gives one seed several colours: render uses 1 for the base and 2 for the accent.
QColor colourFrom(quint64 seed, int salt, int saturation, int value)
{
    const quint64 h = DemoCatalog::mix(seed * 31 + quint64(salt));
    return QColor::fromHsv(int(h % 360), saturation, value);
}

// The font must have a pixel size, as the shrinking works on it: 40 goes to 35, 30, 26 and so on,
// down to 6. After twelve tries the text is drawn even if it does not fit.
void drawWrapped(QPainter &p, const QRectF &box, const QString &text, QFont font, int maxLines, Qt::Alignment align)
{
    // Shrinks the font until the text fits in maxLines lines of the box.
    for (int i = 0; i < 12; ++i) {
        p.setFont(font);
        const QRectF needed = p.boundingRect(box, int(align) | Qt::TextWordWrap, text);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        if (needed.height() <= qMin(box.height(), lineHeight * maxLines + 1) && needed.width() <= box.width() + 1)
            break;
        font.setPixelSize(qMax(6, int(font.pixelSize() * 0.88)));
    }
    p.drawText(box, int(align) | Qt::TextWordWrap, text);
}

} // namespace

QByteArray ImageService::render(const ImageSpec &spec)
{
    using Shape = ImageSpec::Shape;
    // The lower bound also keeps every height above zero: at width 16 a title logo is 4 pixels
    // high. A poster of width 342 is 513 high.
    const int w = qBound(16, spec.width, 2000);
    int h = w;
    switch (spec.shape) {
    case Shape::Poster: h = w * 3 / 2; break;
    case Shape::Backdrop:
    case Shape::Still: h = w * 9 / 16; break;
    case Shape::TitleLogo: h = w * 3 / 10; break;
    case Shape::ChannelLogo: h = w; break;
    }
    QImage image(w, h, spec.png ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor base = colourFrom(spec.colourSeed, 1, 170, 150);
    const QColor accent = colourFrom(spec.colourSeed, 2, 200, 230);
    QFont font(u"DejaVu Sans"_s);
    font.setBold(true);

    switch (spec.shape) {
    case Shape::Poster: {
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, base.lighter(130));
        g.setColorAt(1, base.darker(300));
        p.fillRect(image.rect(), g);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(w * 0.5, h * 0.36), w * 0.28, w * 0.28);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRect(QRectF(0, h * 0.62, w, h * 0.38));
        p.setPen(Qt::white);
        font.setPixelSize(qMax(8, w / 9));
        drawWrapped(p, QRectF(w * 0.06, h * 0.64, w * 0.88, h * 0.25), spec.title, font, 3, Qt::AlignHCenter | Qt::AlignTop);
        font.setBold(false);
        font.setPixelSize(qMax(7, w / 14));
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(QRectF(0, h * 0.9, w, h * 0.08), Qt::AlignCenter, spec.subtitle);
        break;
    }
    case Shape::Backdrop:
    case Shape::Still: {
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, base.darker(200));
        g.setColorAt(0.6, base);
        g.setColorAt(1, accent);
        p.fillRect(image.rect(), g);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        for (int i = 0; i < 5; ++i) {
            // The horizontal position uses the whole hash and the vertical one its bits from 20
            // up, so the two do not simply follow each other.
            const quint64 r = DemoCatalog::mix(spec.colourSeed + quint64(i) * 977);
            p.drawEllipse(QPointF(double(r % quint64(w)), double((r >> 20) % quint64(h))), w * 0.12, w * 0.12);
        }
        p.setPen(QColor(255, 255, 255, 230));
        font.setPixelSize(qMax(8, w / 22));
        drawWrapped(p, QRectF(w * 0.05, h * 0.70, w * 0.9, h * 0.2), spec.title, font, 2, Qt::AlignLeft | Qt::AlignBottom);
        if (!spec.subtitle.isEmpty()) {
            font.setBold(false);
            font.setPixelSize(qMax(7, w / 34));
            p.setFont(font);
            p.drawText(QRectF(w * 0.05, h * 0.9, w * 0.9, h * 0.08), Qt::AlignLeft | Qt::AlignVCenter, spec.subtitle);
        }
        break;
    }
    case Shape::TitleLogo: {
        // Transparent background, the title in bold with an outline, like a film's title treatment.
        font.setPixelSize(qMax(8, h / 2));
        font.setLetterSpacing(QFont::PercentageSpacing, 104);
        QString text = spec.title.toUpper();
        p.setFont(font);
        // Shrinks one pixel at a time until the title takes at most 96% of the width, or the size
        // reaches 8.
        while (QFontMetricsF(font).horizontalAdvance(text) > w * 0.96 && font.pixelSize() > 8) {
            font.setPixelSize(font.pixelSize() - 1);
            p.setFont(font);
        }
        QPainterPath path;
        const QFontMetricsF fm(font);
        const double x = (w - fm.horizontalAdvance(text)) / 2;
        // addText places the baseline, not the top. With height 150, ascent 70 and descent 20 the
        // baseline is 100, so the text spans 30 to 120, centred on 75.
        const double y = (h + fm.ascent() - fm.descent()) / 2;
        path.addText(x, y, font, text);
        p.setPen(QPen(QColor(0, 0, 0, 200), qMax(1.0, h / 40.0)));
        p.setBrush(accent.lighter(150));
        p.drawPath(path);
        break;
    }
    case Shape::ChannelLogo: {
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawRoundedRect(QRectF(w * 0.04, h * 0.04, w * 0.92, h * 0.92), w * 0.16, w * 0.16);
        p.setPen(Qt::white);
        QString initials;
        // Takes the first character of up to three words and passes over words that start with a
        // symbol: "TV & Cia" gives "TC". Skipping empty parts makes word[0] valid.
        for (const QString &word : spec.title.split(u' ', Qt::SkipEmptyParts)) {
            if (initials.size() < 3 && word[0].isLetterOrNumber())
                initials += word[0].toUpper();
        }
        font.setPixelSize(qMax(8, w / 3));
        p.setFont(font);
        p.drawText(QRectF(0, h * 0.12, w, h * 0.5), Qt::AlignCenter, initials);
        font.setBold(false);
        font.setPixelSize(qMax(6, w / 11));
        drawWrapped(p, QRectF(w * 0.1, h * 0.62, w * 0.8, h * 0.3), spec.title, font, 2, Qt::AlignHCenter | Qt::AlignTop);
        break;
    }
    }
    // Finishes painting before the image is encoded.
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, spec.png ? "PNG" : "JPEG", spec.png ? -1 : 82);
    return bytes;
}

} // namespace Demo
