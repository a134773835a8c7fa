/*
 * Parses a JSON list through SAX events, so elements finished before a fault survive it. Scalars
 * directly in the top-level array go straight to the result; a container is built in one working
 * value and moved to the result when its last bracket closes. For [1,{"a":2},{"b": the result is 1
 * and {"a":2}, and the half-built third element is dropped.
 */
#include "base/LeadingElements.h"

#include <string>

namespace LeadingElements {

namespace {

using json = nlohmann::ordered_json;

/// Builds each element of the top-level array with its own small DOM and hands it over as soon as it
/// is complete, so a later fault cannot take it back.
class Collector : public nlohmann::json_sax<json>
{
public:
    std::vector<json> done;

    bool null() override { return value(json(nullptr)); }
    bool boolean(bool v) override { return value(json(v)); }
    bool number_integer(number_integer_t v) override { return value(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(json(v)); }
    bool number_float(number_float_t v, const string_t &) override { return value(json(v)); }
    bool string(string_t &v) override { return value(json(std::move(v))); }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t &k) override
    {
        m_key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override { return close(); }
    // Returning false ends the parse without an exception; what is already in done stays there.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    bool value(json v)
    {
        if (!m_inTopArray)
            return false; // a top-level scalar is no list
        if (m_stack.empty()) {
            done.push_back(std::move(v));
            return true;
        }
        attach(std::move(v));
        return true;
    }

    // Puts a value into the innermost open container and returns its place there, so that open()
    // can go on filling it. In an object it goes under the last key read, and a repeated key
    // overwrites the earlier value.
    json *attach(json v)
    {
        json *parent = m_stack.back();
        if (parent->is_object()) {
            json &slot = (*parent)[m_key];
            slot = std::move(v);
            return &slot;
        }
        parent->push_back(std::move(v));
        return &parent->back();
    }

    bool open(json container)
    {
        if (!m_inTopArray) {
            // The first event must open an array; an object at the top level stops the parse.
            if (!container.is_array() || m_finished)
                return false;
            m_inTopArray = true;
            return true;
        }
        if (m_stack.empty()) {
            m_current = std::move(container);
            m_stack.push_back(&m_current);
        } else {
            m_stack.push_back(attach(std::move(container)));
        }
        return true;
    }

    bool close()
    {
        if (m_stack.empty()) { // the top-level array ends
            m_inTopArray = false;
            m_finished = true;
            return true;
        }
        m_stack.pop_back();
        if (m_stack.empty())
            done.push_back(std::move(m_current));
        return true;
    }

    bool m_inTopArray = false;
    bool m_finished = false;
    json m_current;
    // The pointers stay valid because a parent gains a new child only after the previous one has
    // closed and been popped, so growing its storage moves no container that is still open.
    std::vector<json *> m_stack; // containers of the element being built, outermost first
    std::string m_key;
};

} // namespace

std::vector<json> ofArray(const QByteArray &utf8)
{
    Collector collector;
    // The success flag is ignored on purpose: after a failure the collected elements are still the
    // answer.
    json::sax_parse(utf8.constBegin(), utf8.constEnd(), &collector, nlohmann::detail::input_format_t::json,
                    /*strict=*/true);
    return std::move(collector.done);
}

} // namespace LeadingElements
