#include "host/littleendian.h"
#include "identifydata.h"

namespace cardbay {

IdentifyData SramIdentifyData(uint32_t size) {
  IdentifyData data{};
  StoreLe16(&data[0], 1);     // regions
  StoreLe32(&data[2], 0);     // bias address
  StoreLe32(&data[6], size);  // region 0: size, offset 0, physical
  StoreLe32(&data[10], 0);
  StoreLe16(&data[14], 0);
  return data;
}

}  // namespace cardbay
