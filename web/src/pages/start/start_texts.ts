// The start page's texts, byte for byte; the statements are numbered from 一.
export const STATEMENTS = [
  { heading: '一、 无害原则', text: '任何人不得使用该软件进行任何违反法律的行为，否则请自觉停止使用该软件。' },
  {
    heading: '二、 免责原则',
    text: '该软件按“现状”授予许可。使用风险由您自行承担。作者不提供任何明示保证、保障或条件。 在您当地法律允许的范围内，作者排除有关适销性、针对特定目的的适用性和二次开发不侵权的默示保证。',
  },
  { heading: '三、 无毒原则', text: '该软件完全无害且不含有任何有害代码，但不对任何第三方篡改版本作出保证，请知悉。' },
  { heading: '四、 隐私原则', text: '该软件的所有发布版本不会收集用户隐私信息。' },
] as const;

export const INTRODUCTION =
  'Tabrivo，是基于Zentalo手工账模板进行二次开发而来。用于无法使用Zentalo取数工具进行数据采集和转化，而需要使用Zentalo审计系统的情形。';
export const FUNCTION =
  '用于将Excel手工账、财务系统导出Excel文件（科目余额表、序时账、辅助科目余额表、辅助科目明细账）数据转换为Zentalo审计系统所识别的前端数据，使Zentalo审计系统能够导入财务数据，从而实现正常使用审计系统。';
