/*
 * Checks how the JSON object of an account is read as server addresses: the base URL, the list
 * without duplicates, the entry in use and the change from one address to another. The change test
 * works in a chain, where withAddress() returns new credentials from which the next step picks its
 * address by index, so the order of addresses() matters throughout.
 */
#include "base/ServerCredentials.h"
#include "base/JsonText.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using json = nlohmann::ordered_json;

namespace {
// json::parse throws on malformed text, so a typo in a test ends in an exception, not in empty
// credentials.
ServerCredentials fromJson(const char *text)
{
    return ServerCredentials(json::parse(text));
}
// Writes each address as url|port, which keeps an empty port visible: "tv.example|" differs from
// "tv.example|80".
QString addressList(const ServerCredentials &credentials)
{
    QStringList out;
    for (const ServerAddress &a : credentials.addresses())
        out << a.url + u'|' + a.port;
    return out.join(u", "_s);
}
} // namespace

class TestServerCredentials : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseUrl_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("expected");
        QTest::addRow("trailing slash, port") << QByteArray("{\"server_url\":\"tv.example/\",\"server_port\":\"8080\"}")
                                              << u"http://tv.example:8080"_s;
        QTest::addRow("port in url wins, scheme case kept")
            << QByteArray("{\"server_url\":\"HTTPS://tv.example:2095\",\"server_port\":\"80\"}")
            << u"HTTPS://tv.example:2095"_s;
        QTest::addRow("spaces, empty port") << QByteArray("{\"server_url\":\"  tv.example \",\"server_port\":\"\"}")
                                            << u"http://tv.example"_s;
        // The trailing slash must not hide the port in the URL: 8000 wins over the 9000 next to
        // it.
        QTest::addRow("slash after port") << QByteArray("{\"server_url\":\"http://tv.example:8000/\",\"server_port\":9000}")
                                          << u"http://tv.example:8000"_s;
        QTest::addRow("numeric port") << QByteArray("{\"server_url\":\"tv.example\",\"server_port\":8080}")
                                      << u"http://tv.example:8080"_s;
        QTest::addRow("many slashes") << QByteArray("{\"server_url\":\"tv.example///\"}") << u"http://tv.example"_s;
        // Without a URL the result is empty, even though a port is given.
        QTest::addRow("no url") << QByteArray("{\"server_port\":\"80\"}") << QString();
        QTest::addRow("null url") << QByteArray("{\"server_url\":null}") << QString();
    }
    void baseUrl()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, expected);
        QCOMPARE(ServerCredentials(json::parse(object.constData())).baseUrl(), expected);
    }

    void addresses_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("index");
        // The first two list entries equal the main address once scheme, letter case and trailing
        // slash are ignored, and a numeric 80 equals "80". The third uses the other member names
        // and is kept. The text, the empty URL and the lone port are skipped, and the last entry
        // repeats alt.example, so two addresses remain.
        QTest::addRow("dns duplicates differ by scheme, case, slash")
            << QByteArray("{\"server_url\":\"tv.example\",\"server_port\":\"80\",\"dns_list\":["
                          "{\"url\":\"http://TV.example/\",\"port\":\"80\"},"
                          "{\"url\":\"https://tv.example\",\"port\":80},"
                          "{\"server_url\":\"alt.example\",\"server_port\":\"8080\"},"
                          "\"not an object\",{\"url\":\"\"},{\"port\":\"1\"},"
                          "{\"url\":\"alt.example/\",\"port\":\"8080\"}]}")
            << u"tv.example|80, alt.example|8080"_s << 0;
        // An empty port is not taken to mean 80, so both entries stay.
        QTest::addRow("empty and 80 ports differ")
            << QByteArray("{\"server_url\":\"tv.example\",\"server_port\":\"\",\"dns_list\":[{\"url\":\"tv.example\",\"port\":\"80\"}]}")
            << u"tv.example|, tv.example|80"_s << 0;
        // The principal members, when present, supply the first address, and the one in use is
        // then looked up behind it, here at index 1.
        QTest::addRow("in use after a change")
            << QByteArray("{\"server_url\":\"b.example\",\"server_port\":\"2\",\"server_url_principal\":\"a.example\","
                          "\"server_port_principal\":\"1\",\"dns_list\":[{\"url\":\"b.example\",\"port\":\"2\"}]}")
            << u"a.example|1, b.example|2"_s << 1;
        // A dns_list that is not an array adds nothing. The address in use is still appended, so
        // that currentIndex() has an entry to point at.
        QTest::addRow("in use not listed is appended")
            << QByteArray("{\"server_url\":\"c.example\",\"server_url_principal\":\"a.example\",\"dns_list\":\"x\"}")
            << u"a.example|, c.example|"_s << 1;
    }
    void addresses()
    {
        QFETCH(QByteArray, object);
        QFETCH(QString, expected);
        QFETCH(int, index);
        const ServerCredentials credentials(json::parse(object.constData()));
        QCOMPARE(addressList(credentials), expected);
        QCOMPARE(credentials.currentIndex(), index);
    }

    void addressChangeSequence()
    {
        // The main port is a number and the reserve ports are text, so the checks below can tell a
        // copied value from a converted one.
        const ServerCredentials original = fromJson(
            "{\"username\":\"ana\",\"password\":\"p\",\"server_url\":\"http://main.example\",\"server_port\":8080,"
            "\"dns_list\":[{\"url\":\"r1.example\",\"port\":\"80\"},{\"url\":\"r2.example\",\"port\":\"80\"}],\"extra\":true}");
        QCOMPARE(original.currentLabel(), u"Principal"_s);

        // Index 0 is the main address, so the number in a reserve's label equals its index.
        const ServerCredentials reserve = original.withAddress(original.addresses().at(1));
        QCOMPARE(reserve.currentIndex(), 1);
        QCOMPARE(reserve.currentLabel(), u"Reserva 1"_s);
        QCOMPARE(reserve.baseUrl(), u"http://r1.example:80"_s);
        // the delivered address becomes the main one, copied as it was (number stays a number)
        QCOMPARE(reserve.object().at("server_url_principal"), json("http://main.example"));
        QCOMPARE(reserve.object().at("server_port_principal"), json(8080));
        // The main address stays first although server_url now names the reserve; as a
        // ServerAddress its port is text.
        QCOMPARE(reserve.addresses().first(), (ServerAddress{u"http://main.example"_s, u"8080"_s}));
        // members keep their order; the new ones come last
        QCOMPARE(QString::fromUtf8(JsonText::compact(reserve.object())),
                 u"{\"username\":\"ana\",\"password\":\"p\",\"server_url\":\"r1.example\",\"server_port\":\"80\","
                 "\"dns_list\":[{\"url\":\"r1.example\",\"port\":\"80\"},{\"url\":\"r2.example\",\"port\":\"80\"}],"
                 "\"extra\":true,\"server_url_principal\":\"http://main.example\",\"server_port_principal\":8080}"_s);

        // Going back must keep the principal members as they were. If each change overwrote them
        // with the address being left, r1.example would become the main one here.
        const ServerCredentials back = reserve.withAddress(reserve.addresses().at(0));
        QCOMPARE(back.currentLabel(), u"Principal"_s);
        QCOMPARE(back.object().at("server_url_principal"), json("http://main.example"));
        QCOMPARE(back.object().at("server_port_principal"), json(8080));
        QCOMPARE(back.baseUrl(), u"http://main.example:8080"_s);
        QCOMPARE(back.withAddress(back.addresses().at(2)).currentLabel(), u"Reserva 2"_s);
    }

    // Text is taken as it stands, a number becomes its decimal digits and null becomes an empty
    // string.
    void textForms()
    {
        const ServerCredentials credentials = fromJson("{\"username\":\" ana \",\"password\":1234}");
        QCOMPARE(credentials.username(), u" ana "_s); // not trimmed
        QCOMPARE(credentials.password(), u"1234"_s);
        QCOMPARE(fromJson("{\"username\":null}").username(), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerCredentials)
#include "tst_server_credentials.moc"
