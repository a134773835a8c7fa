/*
 * Supplies the byte texts that the catalog decoding tests read: short provider answers and a cache
 * file written out by hand, and long, deeply nested or partly malformed ones put together in code.
 * The tests spell out the ids, orders, totals and numbers of skipped entries they expect, so an
 * entry changed here needs the same change there.
 */
#include "ParseFixtures.h"

#include <QString>

namespace ParseFixtures {

// Ids come as text, as a number and not at all, and names come padded and null. With vodItems(),
// only categories 1 and 3 hold items, so the others drop out.
QByteArray vodCategories()
{
    return QByteArray(R"([
      {"category_id":"1","category_name":"  Ação  ","parent_id":0},
      {"category_id":2,"category_name":"Vazia"},
      {"category_id":"3","category_name":null},
      {"category_name":"Sem id"}
    ])");
}

// Newest first, the times run 300, 250, 200, 100, 60, 50; the 200 comes from "last_modified".
// Category 99 is in no category list.
QByteArray vodItems()
{
    return QByteArray(R"([
      {"stream_id":"10","name":"Antigo","added":"100","category_id":"1","container_extension":"mp4"},
      {"stream_id":11,"name":"Novo","added":300,"category_id":1,"container_extension":"mkv"},
      {"stream_id":12,"name":"Meio","last_modified":"200","category_id":"3"},
      {"stream_id":13,"name":"Fora","added":"250","category_id":"99"},
      {"stream_id":14,"name":"Sem categoria","added":"50","category_id":null},
      {"name":"Sem id","added":"60"}
    ])");
}

// Has the writer's member order and no spare spaces, because cacheTextRoundTrip() compares the
// bytes written back with this text.
QByteArray smallCacheText()
{
    return QByteArray(R"({"quando":1700000000000,"categorias":[{"id":"1","nome":"Ação","total":2}],)"
                      R"("itens":[{"i":"11","n":"Novo \"x\"","t":1,"c":"http://i/11.jpg","e":"mkv","g":"1","a":300,"r":"7.5"},)"
                      R"({"i":"10","n":"Antigo","t":1,"g":"1","a":100}]})");
}

QByteArray trickyList(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        const QByteArray n = QByteArray::number(i);
        QByteArray name;
        // Four kinds of name take turns; the "},{" inside some of them must not be taken for the
        // border between two items.
        switch (i % 4) {
        case 0:
            name = "Filme },{ " + n;
            break;
        case 1:
            // The doubled backslashes leave JSON escapes in the text, so the decoder has to
            // resolve them, the surrogate pair included.
            name = "Cora\\u00e7\\u00e3o \\\"" + n + "\\\" \\ud83c\\udfac";
            break;
        case 2:
            name = QString(QStringLiteral("Ação %1 },{\"name\":\"x")).arg(i).toUtf8().replace("\"", "\\\"");
            break;
        default:
            name = "  Plain " + n + "  ";
        }
        // The times are scattered: item 12 gets 1600095028, item 13 only 1600002947. Every tenth
        // rating is "0".
        out += "{\"num\":" + n + ",\"name\":\"" + name + "\",\"stream_id\":" + n
            + ",\"stream_icon\":\"http:\\/\\/img.example\\/p\\/" + n + ".jpg\",\"rating\":\"" + QByteArray::number(i % 10)
            + "\",\"added\":\"" + QByteArray::number(1600000000 + (i * 7919) % 100000) + "\",\"category_id\":\""
            + QByteArray::number(i % 13) + "\",\"extra\":{\"a\":[1,{\"b\":\"},{\"}]},\"container_extension\":\"mp4\"}";
    }
    out += "]";
    return out;
}

QByteArray nestedArrays(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}

// Seven entries are unusable: the number, the text, the null, the list and the items 8, 7 and 6.
// The good ones have falling times, 40 to 10, so sorting keeps them as 1 to 4.
QByteArray itemsWithMalformedEntries()
{
    return "[" R"({"stream_id":1,"name":"Um","added":"40","category_id":"1","container_extension":"mp4"},)"
           R"(2, "texto", null, [{"stream_id":9}],)"
           R"({"stream_id":2,"name":"Dois","added":"30","category_id":"1"},)"
           R"({"stream_id":8,"name":"Extensao numero","container_extension":4},)"
           R"({"stream_id":7,"name":"Extensao objeto","container_extension":{"tipo":"mkv"}},)"
           R"({"stream_id":3,"name":"Tres","added":"20","category_id":"2","container_extension":null},)"
           R"({"stream_id":6,"name":"Fundo","extra":)" + nestedArrays(200'000) + R"(,"added":"1"},)"
           R"({"stream_id":4,"name":"Quatro","added":"10","category_id":"2"}])";
}

} // namespace ParseFixtures
