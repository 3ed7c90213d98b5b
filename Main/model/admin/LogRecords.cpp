#include "Main/model/admin/LogRecords.h"
#include "Main/model/DateTimeFormat.h"
#include "xml/XmlElement.h"
#include <algorithm>
#include <limits>

Main::LogEventTexts Main::LogEventKeys()
{
    return {{QStringLiteral("error"), QStringLiteral("logs_event_error")},
            {QStringLiteral("userLogin"), QStringLiteral("logs_event_login")},
            {QStringLiteral("documentCreate"), QStringLiteral("logs_event_document_create")},
            {QStringLiteral("documentRead"), QStringLiteral("logs_event_document_read")},
            {QStringLiteral("documentWrite"), QStringLiteral("logs_event_document_write")},
            {QStringLiteral("documentDelete"), QStringLiteral("logs_event_document_delete")},
            {QStringLiteral("documentPublishStart"), QStringLiteral("logs_event_document_publish_begin")},
            {QStringLiteral("documentPublishStop"), QStringLiteral("logs_event_document_publish_end")},
            {QStringLiteral("documentPublishDelete"), QStringLiteral("logs_event_document_publish_cancel")},
            {QStringLiteral("userCreate"), QStringLiteral("logs_event_user_create")},
            {QStringLiteral("userDelete"), QStringLiteral("logs_event_user_delete")},
            {QStringLiteral("userLogout"), QStringLiteral("logs_event_logout")}};
}

QString Main::LogQueryText(const LogQuery& query)
{
    XmlElement root;
    if (query.userId) root.Add(QStringLiteral("userId"), QString::number(*query.userId));
    if (!query.event.isEmpty()) root.Add(QStringLiteral("event"), query.event);
    if (query.documentId != 0) root.Add(QStringLiteral("documentId"), QString::number(query.documentId));
    root.Add(QStringLiteral("fromTime"), QString::number(query.fromTime));
    root.Add(QStringLiteral("toTime"), QString::number(query.toTime));
    return root.ToString();
}

std::int64_t Main::ReadSeconds(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    std::uint64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        digits = true;
        value = value * 10 + std::uint64_t(text[i].unicode() - u'0');
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return 0;
    }
    if (!digits) return 0;
    return negative ? -std::int64_t(value) : std::int64_t(value);
}

std::vector<GridRow> Main::LogRows(QString replyText, std::map<QString, QString>& labels)
{
    const XmlElement root(replyText);
    replyText = QString();
    const int count = root.children.size();
    const QString kTime = QStringLiteral("time"), kUser = QStringLiteral("userName"), kEvent = QStringLiteral("event"),
                  kDocument = QStringLiteral("documentName"), kFields = QStringLiteral("fields");

    std::vector<std::int64_t> times(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) times[size_t(i)] = ReadSeconds(root.children[i].ChildText(kTime));
    std::vector<std::int64_t> order = times;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());

    DateTimeFormat format;
    format.SetFormat(QStringLiteral("%dd/%mm/%yy %hh:%ii:%ss"));
    std::vector<GridRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const XmlElement& e = root.children[i];
        GridRow row(5);
        format.SetTime(times[size_t(i)]);
        row[0].text = format.Format();
        row[0].sortValue =
            std::int32_t(std::lower_bound(order.begin(), order.end(), times[size_t(i)]) - order.begin()) + 1;
        row[1].text = e.ChildText(kUser);
        const QString event = e.ChildText(kEvent);
        auto label = labels.find(event);
        if (label == labels.end()) label = labels.emplace(event, QString()).first;
        row[2].text = label->second;
        const QString document = e.ChildText(kDocument);
        row[3].text = document.isEmpty() ? row[1].text : document;
        row[4].text = e.ChildText(kFields);
        rows.push_back(std::move(row));
    }
    return rows;
}
