#include "identifydata.h"
#include "littleendian.h"

namespace cardbay {

IdentifyData SramIdentifyData(uint32_t size) {
  IdentifyData data{};
  Put16(&data[0], 1);     // regions
  Put32(&data[2], 0);     // bias address
  Put32(&data[6], size);  // region 0: size, offset 0, physical
  Put32(&data[10], 0);
  Put16(&data[14], 0);
  return data;
}

}  // namespace cardbay
