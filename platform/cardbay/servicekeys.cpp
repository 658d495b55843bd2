/*
 * Lists the keys that fill a ServicesConfig, each with a hint of the values it takes and a
 * function that parses the text into one field. The parse functions share one signature: the
 * value, a base for file names, and the config to fill. They return false when the value is
 * refused.
 */
#include "baykeys.h"
#include "bayvalues.h"

namespace cardbay {

const std::vector<KeyRule<ServicesConfig>>& ServicesKeys() {
  using Services = ServicesConfig;
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<KeyRule<Services>> keys = {
      {"present", "yes or no",
       [](const std::string& v, const std::string&, Services* s) {
         return ParseSwitch(v, &s->present);
       }},
      {"level", "a 16-bit number",
       [](const std::string& v, const std::string&, Services* s) {
         return ParseNumber16(v, &s->level);
       }},
      {"revision", "a 16-bit number",
       [](const std::string& v, const std::string&, Services* s) {
         return ParseNumber16(v, &s->revision);
       }},
      {"sockets", "a number of sockets, 0 to 65535",
       [](const std::string& v, const std::string&, Services* s) {
         // A local takes the number first, so a refused value leaves sockets as it was.
         uint16_t n;
         if (!ParseNumber16(v, &n)) return false;
         s->sockets = n;
         return true;
       }},
      {"clients", "client names out of TARNEX, MIRVA, BRENNIK",
       [](const std::string& v, const std::string&, Services* s) {
         return ParseClients(v, &s->clients);
       }},
      {"fail_request",
       "hex pairs subfunction=code such as A1=1E (subfunction 80 to FF, code not 0)",
       [](const std::string& v, const std::string&, Services* s) {
         return ParseFailRequests(v, &s->failRequests);
       }},
      {"trace", "a file name",
       [](const std::string& v, const std::string& base, Services* s) {
         // The one key here that uses the base, which ParsePath gets along with the name.
         return ParsePath(v, base, &s->trace);
       }},
  };
  return keys;
}

}  // namespace cardbay
