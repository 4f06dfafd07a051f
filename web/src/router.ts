// The route table. Hash history: the path lives after "#", so the shell only
// ever serves the start document. Each page's script loads on first visit.
import { createRouter, createWebHashHistory } from 'vue-router';

export const router = createRouter({
  history: createWebHashHistory(),
  routes: [
    { path: '/', name: 'Start', component: () => import('@/pages/start/StartPage.vue') },
    { path: '/home', name: 'Home', component: () => import('@/pages/home/HomePage.vue') },
    { path: '/option', name: 'Option', component: () => import('@/pages/workflow/WorkflowPage.vue') },
    { path: '/balance', name: 'Balance', component: () => import('@/pages/mapping/BalancePage.vue') },
    { path: '/voucher', name: 'Voucher', component: () => import('@/pages/mapping/VoucherPage.vue') },
    { path: '/auxiliary', name: 'Auxiliary', component: () => import('@/pages/mapping/AuxiliaryPage.vue') },
    { path: '/subsidiary', name: 'Subsidiary', component: () => import('@/pages/mapping/SubsidiaryPage.vue') },
  ],
});
