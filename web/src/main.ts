// Creates the application: the component library, the router, the relays of
// back-end events that outlive a page, and the browser mode's path prompt.
import { createApp } from 'vue';
import ElementPlus from 'element-plus';
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs';
import 'element-plus/dist/index.css';
import './global.css';
import App from './App.vue';
import { setPathPrompt } from '@/bridge';
import { installBackendRelays } from './backend_relays';
import { promptForPath } from './messages';
import { router } from './router';

installBackendRelays();
setPathPrompt(promptForPath);
// Chinese for the library's own texts (empty table, box buttons).
createApp(App).use(ElementPlus, { locale: zhCn }).use(router).mount('#app');
